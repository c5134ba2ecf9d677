-- The vocabulary of animation scripts, run in every animation player's state before the
-- animation's own script. Frame numbers count from 1 here; SetCurrentFrame counts from 0.

local frameDelay = 16 -- milliseconds between frames shown by frames and showFrame

alpha = 1       -- the alpha last given to the player
alphadelta = 0  -- alpha change per shown frame while fading
alphacount = 0  -- shown frames of fading left

function delay(ms)
    frameDelay = ms
end

function pause(ms)
    WaitLuaNextFrame(ms)
end

function showFrame()
    WaitLuaNextFrame(frameDelay)
end

-- The next n frames shown by frames fade the player to alpha 0.
function fadeout(n)
    alphadelta = -alpha / n
    alphacount = n
end

-- Shows each frame of the list for one frame delay.
function frames(list)
    count = table.getn(list)
    for i = 1, count do
        frame = list[i]
        if alphacount ~= 0 then
            alpha = alpha + alphadelta
            SetAlpha(alpha)
            alphacount = alphacount - 1
            if alphacount == 0 then
                alphadelta = 0
            end
        end
        SetCurrentFrame(frame - 1)
        WaitLuaNextFrame(frameDelay)
    end
end

function loop(n, list)
    for i = 1, n do
        frames(list)
    end
end

function spin(a, b, c)
    if not b then
        b = a
        c = 0
    elseif not c then
        c = 1
    end
    Spin(a, b, c)
end

-- A child animation at an offset; returns its id.
function spawn(t)
    return SpawnChild(t[1], t.anim or "DoAnim", t.x or 0, t.y or 0, t.image or "", t.mask or "")
end

-- Switches the player to another animation and plays its function inside this script.
function run(t)
    local name = t[1]
    local image = t.image or ""
    local mask = t.mask or ""
    local anim = t.anim or "DoAnim"
    if Load(name, image, mask) then
        local body = loadstring(GetScript() .. "; " .. anim .. "()")
        if body then
            body()
        end
    end
end

function done()
    Done()
end

function halt()
    Halt()
end

function isPlaying(id)
    return ChildIsPlaying(id)
end

function stopChildren()
    StopChildren()
end

function endReferences()
end
