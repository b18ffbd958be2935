#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "draw/raster/PixelBuffer.h"

// Which row kernels a raster operation runs. The forms above Mmx exist only for
// the kernels that dominate a frame and give exactly the MMX pixels.
enum class KernelForm : int { Plain = 0, Mmx = 1, Sse2 = 2, Avx2 = 3 };

// Owner of one object; nothing puts one into it yet.
class ObjectHolder {
public:
    virtual ~ObjectHolder();
    void* object = nullptr;
    void (*deleter)(void*) = nullptr;
};

// The drawing engine's process-wide state: processor features, the program's
// directory and the reused 8-bit work buffer of the text renderer.
class GraphicsEnv {
public:
    // Creates the singleton on first use under the graphics lock. Never null:
    // a failure to create it is an ExceptionHandle.
    static GraphicsEnv* Instance();
    // Destroys the singleton (at exit; also usable by tests).
    static void DestroyInstance();

    // An 8-bit buffer at least w x h (grey table, zeroed when made). It grows
    // to the larger of the old and the requested size on each axis, so
    // alternating requests do not reallocate; null when it cannot be made.
    PixelBuffer* WorkSurface(int32_t w, int32_t h);

    // The kernel form operations use: the best the processor has, lowered by
    // the test limit (SetKernelFormLimit).
    KernelForm Form() const;
    bool MmxKernels() const { return Form() >= KernelForm::Mmx; }
    // The 3DNow! blur kernels: only where the processor reports 3DNow! and the
    // compiler could build them.
    bool Use3DNowKernels() const;

    std::unique_ptr<PixelImage> workSurface;
    std::unique_ptr<ObjectHolder> holder;
    int mmxInUse = 0;
    int mmxPresent = 0;
    int use3DNow = 0;
    int has3DNow = 0;
    int sse2Present = 0;
    int avx2Present = 0;
    std::string programDir;  // ends in '/' or '\\'

private:
    GraphicsEnv();
};

// Processor tests through CPUID (0 when the instruction or leaf is missing).
int DetectMmx();
int Detect3DNow();
int DetectSse2();
int DetectAvx2();
// Whether this build holds the 3DNow! kernels.
bool Have3DNowKernels();

// The directory of a program path with a trailing separator added unless it
// already ends in '/' or '\\'.
std::string ProgramDirOf(const std::string& dir);

// Test switch: the highest kernel form operations may use (Plain forces the
// plain forms, 3DNow! included). Default Avx2 (= no limit).
void SetKernelFormLimit(KernelForm limit);
KernelForm KernelFormLimit();

class ScopedKernelForm {
public:
    explicit ScopedKernelForm(KernelForm limit) : saved_(KernelFormLimit()) { SetKernelFormLimit(limit); }
    ~ScopedKernelForm() { SetKernelFormLimit(saved_); }
    ScopedKernelForm(const ScopedKernelForm&) = delete;
    ScopedKernelForm& operator=(const ScopedKernelForm&) = delete;

private:
    KernelForm saved_;
};

// The re-entrant graphics lock around the singleton's creation and destruction.
std::recursive_mutex& GraphicsLock();
