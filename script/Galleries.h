#pragma once
#include <cstddef>

// The galleries of the extras menu, each a modal screen over RootObject
// that a right click (or its exit button) leaves. A script request that
// comes meanwhile ends the gallery and goes on to the caller.

// The background pictures of 16 groups, each open once a picture of its
// prefix has been shown in play; a click on a group shows its pictures one
// by one, round and round, until a right click.
void RunCgGallery();
// One picture of the gallery over the whole screen, composed as the game
// composes backgrounds. 1 for a left click (go on), 0 for a right click.
int ShowCgFullScreen(const char* code);
// Eleven scenes of the scenario, each open once reached in play; a click
// plays the scene again on the running script host, to its scene end. A
// load asked during the scene leaves all the screens as a load request.
void RunSceneReplayMenu();
// Three music tracks; a click plays one (the one playing goes on). Leaving
// stops the music.
void RunBgmGallery();

// The CG gallery's groups: the prefix of each and its pictures in order.
constexpr size_t kCgGroupCount = 16;
extern const char* const CgGroupPrefixes[kCgGroupCount];
struct CgGroup {
    size_t count;
    const char* const* codes;
};
extern const CgGroup CgGroupLists[kCgGroupCount];

// The scenes of the replay gallery, by their labels.
constexpr size_t kReplaySceneCount = 11;
extern const char* const ReplayLabels[kReplaySceneCount];
