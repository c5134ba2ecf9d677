-- The built-in user-interface library: constants, window constructors, styles, geometry
-- helpers, messages and modal dialogs for screen scripts. Every function is a plain global,
-- so a screen script may replace any of them.

LUA_PATH = "?;../?;../../?"

kPush = 0
kToggle = 1
kRadio = 2

kHAlignLeft = 0
kHAlignCenter = 1
kHAlignRight = 2
kVAlignTop = 0
kVAlignCenter = 4
kVAlignBottom = 8
kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter

kAllLayers = -1
kCenter = 80000
kMax = 160000
kDefault = 128

kCloseWindow = 1
kDefaultAction = kCloseWindow + 1
kButtonPress = kDefaultAction + 1
kPressAnyKey = kButtonPress + 1
kQuitNow = kPressAnyKey + 1
kModalClosed = kQuitNow + 1

gReturnValue = nil
idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gClosedWindows = {}
gDialogTable = {}
gCurID = 100
gBeginGroup = 0

-- Style tables chain through `parent`; a cycle must not hang the lookup.
local kMaxStyleDepth = 32

-- Window construction --------------------------------------------------------------------

function Window(t)
  return function() DoWindow(t) end
end

function DoWindow(t)
  t.beginGroup = gBeginGroup
  gBeginGroup = 0
  t.create(t)
  MakeDialog(t)
  PopWindow()
end

function MakeDialog(t)
  local saved = gCurrentDefaultStyle
  table.foreachi(t, DoDialogCommand)
  typename = t.typename
  if typename then
    PostCreate(typename)
  end
  SetDefaultStyle(saved)
end

function DoDialogCommand(i, f)
  f()
end

function Creating(kind, t)
end

function CustomCreator(x)
end

function Text(t)
  Creating("Text", t)
  t.create = CreateText
  return Window(t)
end

function TextEdit(t)
  Creating("TextEdit", t)
  t.create = CreateTextEdit
  return Window(t)
end

function Bitmap(t)
  Creating("Bitmap", t)
  t.create = CreateBitmap
  return Window(t)
end

function Button(t)
  Creating("Button", t)
  t.create = CreateButton
  local label = GetTag(t, "label")
  if label then
    table.insert(t, Text { label = label, font = GetTag(t, "font"), x = 0, y = 0, w = kMax, h = kMax,
                           name = "label", growparent = (t.type == kRadio) })
  end
  return function()
    DoWindow(t)
    if t.cleanup then
      -- Bound to the button itself: dropped once used, so a kept table cannot reach a dead button.
      local cleanup = t.cleanup
      t.cleanup = nil
      cleanup()
    end
  end
end

function GetTag(t, key, inherited)
  if type(t) == "table" and t[key] then
    return t[key]
  end
  local style
  if inherited then
    if type(t) == "table" then style = t.parent end
  else
    style = gCurrentDefaultStyle
  end
  local depth = 0
  while type(style) == "table" and depth < kMaxStyleDepth do
    if style[key] then
      return style[key]
    end
    style = style.parent
    depth = depth + 1
  end
  return nil
end

function SetDefaultStyle(s)
  gCurrentDefaultStyle = s
end

function SetStyle(s)
  return function() SetDefaultStyle(s) end
end

function SetBeginGroup(x)
  gBeginGroup = 1
end

function BeginGroup(x)
  return function() SetBeginGroup(x) end
end

function SetFocus(name)
  return function() RealSetFocus(name) end
end

function SelectLayer(n)
  return function() DoSelectLayer(n) end
end

function SetDefault(x)
  return function() end
end

function Push(w)
  table.insert(gParent, 1, w)
end

function Pop()
  table.remove(gParent, 1)
end

-- Geometry and colours -------------------------------------------------------------------

function MakeRect(x, y, w, h)
  x1 = x
  y1 = y
  if w < kSProportional then
    x1 = x1 + w + 1
    w = -w
  end
  if h < kSProportional then
    y1 = y1 + h + 1
    h = -h
  end
  return { x1, y1, x1 + w - 1, y1 + h - 1 }
end

function MakeAbsRect(x1, y1, x2, y2)
  return { x1, y1, x2, y2 }
end

function Color(r, g, b, a)
  if not a then
    return { r / 255, g / 255, b / 255, 1 }
  end
  return { r / 255, g / 255, b / 255, a / 255 }
end

function FColor(r, g, b, a)
  if not a then
    return { r, g, b, 1 }
  end
  return { r, g, b, a }
end

function DistributeX(n)
  divisor = n + 1
  d = {}
  for i = 1, n do
    d[i] = i / divisor * gDialogWidth
  end
  return d
end

function DistributeY(n)
  local result = {}
  for i = 1, n do
    result[i] = i / (n + 1) * gDialogHeight
  end
  return result
end

-- Messages and modal dialogs (inside the window script's coroutine) ------------------------

function Yield()
  return coroutine.yield()
end

function WaitForMessage(timeout)
  local msg, action = HandleGetMessage(timeout)
  if action then
    gYieldResult = action()
  end
  return msg
end

function FlushMessages()
  DebugOut("FlushMessages")
  local msg
  repeat
    msg = HandleGetMessage(1)
    if msg then
      DebugOut("FlushMessages received " .. tostring(msg))
    end
  until not msg
  DebugOut("FlushMessages done")
end

function ReadFile(name)
  return dofile("assets/" .. name)
end

function ModalReturn(v)
  gReturnValue = v
end

function CloseWindow(v)
  PostMessage(CreateNamedMessage(kCloseWindow, "Close"))
  if v then
    ModalReturn(v)
  end
end

function PopModal(v)
  DebugOut("PopModal")
  if v then
    DebugOut("  PopModal returning" .. tostring(v))
    ModalReturn(v)
  end
  DoPopModal()
end

function SwapToModal(file)
  ClearModalChildren()
  ReadFile(file)
end

function WaitForCloseMessage(id)
  DebugOut("WaitForCloseMessage: Waiting for " .. id)
  while true do
    local msg = WaitForMessage()
    if msg then
      DebugOut("message: " .. msg.type)
      gLastMessage = msg
      if msg.type == kModalClosed and msg.name == id then
        DebugOut("kModalClosed received! Done! id=" .. id)
        return
      end
      if msg.type == kModalClosed then
        gClosedWindows[msg.name] = true
        DebugOut("WRONG kModalClosed received! NOT Done! message.name=" .. msg.name .. " .. waiting for .." .. id)
      end
      DebugOut("WaitForCloseMessage:Message type: " .. msg.type .. " Name: " .. msg.name)
    end
    if gClosedWindows[id] then
      gClosedWindows[id] = nil
      return
    end
  end
end

function DoModal(file)
  local id = PushModal(file)
  ReadFile(file)
  WaitForCloseMessage(id)
  local result = gReturnValue
  gReturnValue = nil
  return result
end

function DisplayDialog(t)
  local file = t[1]
  if not file or file == "" then
    DebugOut("DisplayDialog called with empty script; aborting")
    return
  end
  DebugOut("DisplayDialog " .. file .. " started! :" .. t.body)
  local id = PushModal(file)
  gDialogTable = t
  ReadFile(file)
  WaitForCloseMessage(id)
  local result = gReturnValue
  gReturnValue = nil
  return result
end

function DisplaySplash(movie, image, logo, timeout, scale)
  local id = PushModal()
  inMovie = StartMovie(movie)
  if not inMovie then
    local t = { Bitmap { name = "splashimage", image = image, scale = scale } }
    if logo ~= "" then
      table.insert(t, Bitmap { name = "logo", image = logo, scale = scale, x = 0, y = 505 })
    end
    MakeDialog(t)
  end
  if inMovie then
    timeout = 50
  end
  if inMovie == true or ImageLoaded("splashimage") == true then
    while true do
      local msg = WaitForMessage(timeout)
      if not msg then
        if not inMovie then break end
      elseif msg.type == kCloseWindow or msg.type == kPressAnyKey or
          (msg.type == kModalClosed and msg.name == id) then
        break
      end
      if inMovie == true and IsMoviePlaying() == false then break end
    end
  end
  if inMovie == true then
    StopMovie()
  end
  PopModal()
end

function GetClosure(f, ...)
  local a1, a2, a3, a4, a5, a6 = arg[1], arg[2], arg[3], arg[4], arg[5], arg[6]
  return function() return f(a1, a2, a3, a4, a5, a6) end
end
