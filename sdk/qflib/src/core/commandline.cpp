// Splitting the command line into whole tokens and joining arguments into one.
#include "commandline.h"

std::vector<std::string> SplitCommandLine(const char* commandLine)
{
    std::vector<std::string> tokens;
    if (commandLine == nullptr) return tokens;
    std::string token;
    bool inToken = false, quoted = false;
    for (const char* p = commandLine; *p; ++p) {
        char c = *p;
        if (c == '"') {
            quoted = !quoted;
            inToken = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inToken) tokens.push_back(token);
            token.clear();
            inToken = false;
            continue;
        }
        token += c;
        inToken = true;
    }
    if (inToken) tokens.push_back(token);
    return tokens;
}

std::string JoinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (argv == nullptr || argv[i] == nullptr) continue;
        std::string arg = argv[i];
        if (!line.empty()) line += ' ';
        std::string clean;
        for (char c : arg) {
            if (c != '"') clean += c; // a quote cannot be carried inside a token
        }
        // An argument of quotes only is still one (empty) token.
        bool quote = clean.empty() || clean.find_first_of(" \t\n\r") != std::string::npos;
        line += quote ? "\"" + clean + "\"" : clean;
    }
    return line;
}
