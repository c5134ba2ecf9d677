// relaycopy NAME SOURCE TARGET: replaces TARGET/NAME by SOURCE/game. Prints nothing.
#include "relaycopy.h"

int main(int argc, char** argv)
{
    return relaycopy::RunRelayCopy(argc, argv);
}
