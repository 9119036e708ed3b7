// The pelko executable: everything from the command line on lives in the game's start-up.
#include "game/app/pelko_app.h"

int main(int argc, char** argv) {
    return pelko::run_pelko_app(argc, argv);
}
