#include "foundation/Archive.h"
#include "foundation/DataSources.h"
#include "main/Application.h"
#include "main/ShellFrameStep.h"
#include "main/ShellSeams.h"
#include "scene/MatrixStack.h"
#include "scene/TransformGroup.h"

TransformGroup* SceneRoot = nullptr;

namespace {

void CloseSources() {
    CloseArchive(SystemSource);
    CloseArchive(ScriptSource);
    CloseArchive(SoundSource);
    SystemSource = ScriptSource = SoundSource = nullptr;
}

}  // namespace

ShellSeams DefaultShellSeams() {
    ShellSeams s;
    s.allocMatrixStack = [] { AllocMatrixStack(kMatrixStackEntries); };
    s.freeMatrixStack = [] { FreeMatrixStack(); };
    s.createSceneRoot = [] {
        SceneRoot = new TransformGroup;
        SceneRoot->SetPosition(0, 0);
        GetFrameHooks().updateScene = [] {
            if (SceneRoot) SceneRoot->Update();
        };
    };
    s.destroySceneRoot = [] {
        GetFrameHooks().updateScene = nullptr;
        if (SceneRoot) SceneRoot->Destroy();
        SceneRoot = nullptr;
    };
    s.openDataSources = [](const std::string& root, bool useArchives, bool looseScripts) {
        SystemSource = OpenArchive5((root + "system.saf").c_str());
        if (!looseScripts || useArchives) {
            ScriptSource = OpenArchive5((root + "script.saf").c_str());
            SoundSource = OpenArchive5((root + "sound.saf").c_str());
        } else {
            ScriptSource = OpenDirectoryArchive((root + "script/data").c_str());
            SoundSource = OpenDirectoryArchive((root + "script/sound").c_str());
        }
        return ScriptSource != nullptr && SoundSource != nullptr;
    };
    s.closeDataSources = CloseSources;
    return s;
}
