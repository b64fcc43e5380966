#ifndef VELTROX_TEST_HOME_DIR_H
#define VELTROX_TEST_HOME_DIR_H

/* HOME pointed at a fresh folder for one test, where the playlist dialogs
 * start and the file chooser keeps its recent files; the old HOME comes
 * back and the folder goes with the guard. */

#include <string>

#include "tests/support/temp_dir.h"

class home_dir : public temp_dir {
public:
    explicit home_dir(const std::string &prefix = "home");
    ~home_dir();

private:
    std::string old_;
    bool had_old_ = false;
};

#endif
