// The program's entry: the real backends of the host layer, then the program.
// Without a display it ends here: nothing falls back to running unseen.
#include <cstdio>

#include "host/ProgramDirectory.h"
#include "host/fonts/FreeTypeRasterizer.h"
#include "host/gtk/GtkBackend.h"
#include "host/sdl/SdlAudioDevice.h"
#include "main/CommandLine.h"
#include "main/WinMain.h"

int main(int argc, char** argv) {
    std::string commandLine = JoinArguments(argc, argv);
    std::string error;
    if (!host::gtk::Install(&argc, &argv, error)) {
        std::fprintf(stderr, "orvella: %s\n", error.c_str());
        return 1;
    }
    host::sdl::InstallSdlAudio();
    // The text drawing and the settings' font list both need the faces; the
    // alias file beside the program maps the face names the game asks for.
    const std::string aliases = host::ProgramDirectory() + "resources/fonts.conf";
    host::FreeTypeRasterizer& fonts = host::InstallFreeTypeRasterizer(aliases);
    if (!fonts.Ready())
        std::fprintf(stderr, "orvella: no fonts: FreeType or fontconfig could not be started\n");
    else if (!fonts.AliasesLoaded())
        std::fprintf(stderr, "orvella: %s: the font aliases could not be loaded\n", aliases.c_str());
    int result = WinMain(commandLine);
    host::gtk::Uninstall();
    return result;
}
