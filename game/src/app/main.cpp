// The game program: hands its command line to the engine with the game's main callback.
#include <string>

#include "platform.h"

#include "app/gamemain.h"

int main(int argc, char** argv)
{
    // Kept for the whole process: the game reads the command line as long as it runs.
    static std::string commandLine;
    commandLine = JoinCommandLine(argc - 1, argv + 1);
    return EngineMain(nullptr, nullptr, commandLine.c_str(), 0, &GameMain, false);
}
