/*
 * Probes the processor when the environment is built and turns the result into the kernel form
 * that raster operations run. Instance() creates the singleton under the graphics lock, and later
 * calls read only an atomic pointer. The form limit lives outside the singleton, so it can be set
 * before creation and survives DestroyInstance().
 */
#include "draw/raster/GraphicsEnv.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "foundation/ExceptionHandle.h"
#include "host/ProgramDirectory.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ORVELLA_HAVE_CPUID 1
#endif

namespace {

// Recursive, so a thread that already holds GraphicsLock() can still call Instance() or
// WorkSurface(), which take it again.
std::recursive_mutex g_graphicsLock;
// Read without the lock once set: operations ask for it on every call.
std::atomic<GraphicsEnv*> g_instance{nullptr};
KernelForm g_formLimit = KernelForm::Avx2;

#ifdef ORVELLA_HAVE_CPUID
// x86-64 always has CPUID, so the flags-register ID-bit test is moot there;
// __get_cpuid does it for 32-bit builds and checks the highest leaf.
bool Cpuid(unsigned leaf, unsigned* a, unsigned* b, unsigned* c, unsigned* d) {
    return __get_cpuid(leaf, a, b, c, d) != 0;
}
#endif

}  // namespace

std::recursive_mutex& GraphicsLock() {
    return g_graphicsLock;
}

ObjectHolder::~ObjectHolder() {
    if (object && deleter) deleter(object);
}

int DetectMmx() {
#ifdef ORVELLA_HAVE_CPUID
    unsigned a, b, c, d;
    // Leaf 0 returns the highest basic leaf in a; zero means leaf 1, which carries the MMX bit,
    // cannot be asked for.
    if (!Cpuid(0, &a, &b, &c, &d) || a == 0) return 0;
    if (!Cpuid(1, &a, &b, &c, &d)) return 0;
    return (d >> 23) & 1;
#else
    return 0;
#endif
}

int Detect3DNow() {
#ifdef ORVELLA_HAVE_CPUID
    unsigned a, b, c, d;
    if (!Cpuid(0x80000000u, &a, &b, &c, &d) || a == 0) return 0;
    // Extended leaves have their own maximum, returned by 0x80000000, and it must reach the leaf
    // that holds the 3DNow! bit.
    if (a < 0x80000001u || !Cpuid(0x80000001u, &a, &b, &c, &d)) return 0;
    return (d >> 31) & 1;
#else
    return 0;
#endif
}

int DetectSse2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse2") ? 1 : 0;
#else
    return 0;
#endif
}

int DetectAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2") ? 1 : 0;
#else
    return 0;
#endif
}

std::string ProgramDirOf(const std::string& dir) {
    std::string out = dir;
    if (out.empty() || (out.back() != '/' && out.back() != '\\')) out += '/';
    return out;
}

void SetKernelFormLimit(KernelForm limit) {
    g_formLimit = limit;
}
KernelForm KernelFormLimit() {
    return g_formLimit;
}

GraphicsEnv::GraphicsEnv() {
    programDir = ProgramDirOf(host::ProgramDirectory());
    mmxPresent = DetectMmx();
    // Each probe depends on an earlier one, so avx2Present implies sse2Present and mmxPresent.
    // Form() relies on this when it tests AVX2 first.
    has3DNow = mmxPresent ? Detect3DNow() : 0;
    use3DNow = has3DNow;
    mmxInUse = mmxPresent;
    sse2Present = mmxPresent ? DetectSse2() : 0;
    avx2Present = sse2Present ? DetectAvx2() : 0;
    holder = std::make_unique<ObjectHolder>();
}

GraphicsEnv* GraphicsEnv::Instance() {
    if (GraphicsEnv* env = g_instance.load(std::memory_order_acquire)) return env;
    std::lock_guard<std::recursive_mutex> lock(g_graphicsLock);
    // Tested again because another thread may have created the environment while this one waited
    // for the lock.
    if (!g_instance.load(std::memory_order_relaxed)) {
        try {
            g_instance.store(new GraphicsEnv(), std::memory_order_release);
        } catch (const std::bad_alloc&) {
            ORVELLA_THROW("The graphics environment could not be created (out of memory).");
        }
    }
    return g_instance.load(std::memory_order_relaxed);
}

void GraphicsEnv::DestroyInstance() {
    std::lock_guard<std::recursive_mutex> lock(g_graphicsLock);
    // Pointers handed out earlier dangle after this; the next Instance() call builds a new
    // environment.
    delete g_instance.exchange(nullptr);
}

KernelForm GraphicsEnv::Form() const {
    KernelForm best = KernelForm::Plain;
    // Clearing mmxInUse forces the plain form even on a processor with AVX2.
    if (mmxInUse) best = avx2Present ? KernelForm::Avx2 : sse2Present ? KernelForm::Sse2 : KernelForm::Mmx;
    // The enumerators ascend with capability, so the minimum applies the limit: AVX2 hardware
    // limited to Sse2 yields Sse2.
    return std::min(best, g_formLimit);
}

bool GraphicsEnv::Use3DNowKernels() const {
    return use3DNow && Have3DNowKernels() && g_formLimit >= KernelForm::Mmx;
}

PixelBuffer* GraphicsEnv::WorkSurface(int32_t w, int32_t h) {
    if (w < 0) w = -w;
    if (h < 0) h = -h;
    if (workSurface && !workSurface->Empty()) {
        const PixelBuffer& b = workSurface->Buffer();
        if (b.width >= w && b.height >= h) return &workSurface->Buffer();
        // A 100 x 50 surface asked for 80 x 60 is replaced by one of 100 x 60.
        w = std::max(w, b.width);
        h = std::max(h, b.height);
    }
    std::lock_guard<std::recursive_mutex> lock(g_graphicsLock);
    // The old surface goes before the new one is allocated, so earlier pointers to its buffer
    // become invalid and its contents are not carried over, even if the allocation then fails.
    workSurface.reset();
    try {
        auto image = std::make_unique<PixelImage>(w, h, 8);
        if (image->Empty()) return nullptr;
        workSurface = std::move(image);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &workSurface->Buffer();
}
