/*
 * Moves the process into its temporary directory first, because the save directory is then made by
 * a relative path.
 */
#include "common/PlayerFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/FuzzSupport.h"

namespace fuzz {

void WorkInTempDir() {
    static bool done = false;
    if (done) return;
    done = true;
    if (chdir(TempDir().c_str()) != 0) Finding("cannot work in %s", TempDir().c_str());
    if (mkdir("save", 0700) != 0) Finding("cannot make the save directory in %s", TempDir().c_str());
}

}  // namespace fuzz
