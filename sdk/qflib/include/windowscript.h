// The user interface's script. Known gap: it holds no script state yet; the platform only
// makes it and hands it to the window manager.
#pragma once

class TWindowScript {
public:
    TWindowScript() = default;
    virtual ~TWindowScript() = default;
    TWindowScript(const TWindowScript&) = delete;
    TWindowScript& operator=(const TWindowScript&) = delete;
};
