/*
 * Turns the argument list into a filled options structure or a message for the user. One pass
 * reads each option with its value and stops at the first bad one, leaving the options partly
 * filled. The number of modes is judged after the pass, so a mode may stand before or after the
 * seed.
 */
#include "options.h"

#include <cstdlib>

namespace {

const char* const kDifficulties[] = {"easy", "medium", "hard"};

// A whole decimal number from 0 to limit; false otherwise.
bool ParseCount(const std::string& text, unsigned long limit, unsigned long* value)
{
    // Digits only, since strtoul would also take spaces and signs. Ten digits hold the largest
    // seed, 4294967295; eleven are refused even when they are leading zeros.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = std::strtoul(text.c_str(), nullptr, 10);
    return *value <= limit;
}

}  // namespace

const char* DifficultyName(int difficulty)
{
    return difficulty >= 0 && difficulty < 3 ? kDifficulties[difficulty] : "easy";
}

bool ParseAutoplayOptions(const std::vector<std::string>& arguments, TAutoplayOptions* options, std::string* error)
{
    *options = TAutoplayOptions();
    // Counts mode options, repeats included: --career 1 --career 2 makes 2 and is refused, as 0
    // is.
    int modes = 0;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--memory" || option == "--trace") {
            (option == "--memory" ? options->memory : options->trace) = true;
            continue;
        }
        // Checked before a value is looked for, so the last branch below can only be --seed.
        if (option != "--career" && option != "--endless" && option != "--minutes" && option != "--seed") {
            *error = "unknown argument " + option;
            return false;
        }
        if (i + 1 >= arguments.size()) {
            *error = option + " wants a value";
            return false;
        }
        const std::string& value = arguments[++i];
        unsigned long number = 0;
        if (option == "--career") {
            ++modes;
            options->mode = kAutoplayCareer;
            // ParseCount lets 0 through, so it is tested apart.
            if (!ParseCount(value, kAutoplayRestaurants, &number) || number == 0) {
                *error = "--career wants a restaurant from 1 to 5, not " + value;
                return false;
            }
            options->restaurant = static_cast<int>(number);
        } else if (option == "--endless") {
            ++modes;
            options->mode = kAutoplayEndless;
            // -1 marks no match yet; the default of 0 would pass for easy.
            options->difficulty = -1;
            for (int d = 0; d < 3; ++d) {
                if (value == kDifficulties[d])
                    options->difficulty = d;
            }
            if (options->difficulty < 0) {
                *error = "--endless wants easy, medium or hard, not " + value;
                return false;
            }
        } else if (option == "--minutes") {
            ++modes;
            options->mode = kAutoplayMinutes;
            if (!ParseCount(value, 100000, &number) || number == 0) {
                *error = "--minutes wants a whole number of minutes, not " + value;
                return false;
            }
            options->minutes = static_cast<double>(number);
        } else {
            if (!ParseCount(value, 0xFFFFFFFFul, &number)) {
                *error = "--seed wants a whole number, not " + value;
                return false;
            }
            options->seed = static_cast<uint32_t>(number);
        }
    }
    if (modes != 1) {
        *error = "give one of --career R, --endless easy|medium|hard, --minutes M";
        return false;
    }
    return true;
}
