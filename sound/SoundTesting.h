#pragma once
// Test seams of the sound system.

enum class SoundThreadStart {
    Normal,  // InitSound starts the sound thread
    Fail,    // the thread cannot be started (as when the system refuses one)
    Manual,  // no thread: the test runs SoundServicePass itself
};

// Applies to the following InitSound calls.
void SetSoundThreadStartForTesting(SoundThreadStart mode);
