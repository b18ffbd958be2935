// The program's entry: the GTK backend of the host layer, then the program.
#include <cstdio>

#include "main/CommandLine.h"
#include "main/WinMain.h"
#include "platform/host/gtk/GtkBackend.h"
#include "platform/host/sdl/SdlAudioDevice.h"

int main(int argc, char** argv) {
    std::string commandLine = JoinArguments(argc, argv);
    std::string error;
    if (!host::gtk::Install(&argc, &argv, error)) {
        std::fprintf(stderr, "orvella: %s\n", error.c_str());
        return 1;
    }
    host::sdl::InstallSdlAudio();
    int result = WinMain(commandLine);
    host::gtk::Uninstall();
    return result;
}
