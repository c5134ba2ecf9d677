/*
 * Turns the program's arguments into a checked name, source and target and passes them to the
 * folder replacement. RunRelayCopy joins the arguments into one text, then splits it at the first
 * two blanks.
 */
#include "relaycopy.h"

namespace relaycopy {

std::string JoinArguments(int argc, const char* const* argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

bool ParseCommandLine(const std::string& text, TRelayArgs& args)
{
    const std::size_t nameEnd = text.find(' ');
    if (nameEnd == std::string::npos)
        return false;
    const std::size_t sourceEnd = text.find(' ', nameEnd + 1);
    if (sourceEnd == std::string::npos)
        return false;

    args.mName = text.substr(0, nameEnd);
    args.mSource = text.substr(nameEnd + 1, sourceEnd - nameEnd - 1);
    // Later blanks stay in the target: "game /tmp/new /opt/My Games" gives the target "/opt/My
    // Games".
    args.mTarget = text.substr(sourceEnd + 1);
    return !args.mName.empty() && !args.mSource.empty() && !args.mTarget.empty();
}

bool IsSafeFolderName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Only whole dot names are refused above, so "..old" passes.
    return name.find('/') == std::string::npos;
}

int RunRelayCopy(int argc, const char* const* argv)
{
    TRelayArgs args;
    if (!ParseCommandLine(JoinArguments(argc, argv), args))
        return kExitUsage;
    return ReplaceGameFolder(args);
}

} // namespace relaycopy
