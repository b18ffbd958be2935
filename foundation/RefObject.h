#pragma once
#include <cstdint>
#include <utility>

// The interface every reference-counted object offers. Objects come from
// factory functions with a count of 1; whoever holds one calls Release, and
// the last Release deletes it. Nobody deletes through this interface.
class RefObject {
public:
    // Answers 1 and stores nothing: no object here offers a second interface.
    virtual int QueryInterface(const void* interfaceId, void** out) = 0;
    virtual int32_t AddRef() = 0;
    // A count already 0 returns 0 and does nothing.
    virtual int32_t Release() = 0;

protected:
    ~RefObject() = default;
};

// The counting half: the count and the virtual destructor that the last
// Release deletes through, so each class's destructor runs whole.
class RefCount {
public:
    RefCount() = default;
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;
    virtual ~RefCount() = default;

    int32_t RefCountValue() const { return count_; }

protected:
    int32_t AddCount() { return ++count_; }
    int32_t DropCount() {
        if (count_ == 0) return 0;
        if (--count_ == 0) {
            delete this;
            return 0;
        }
        return count_;
    }

private:
    // A plain integer: references are taken and dropped on one thread at a
    // time (the main thread, or under the sound lock).
    int32_t count_ = 1;
};

// Joins an interface derived from RefObject with the counting half.
template <class Interface>
class RefCounted : public Interface, public RefCount {
public:
    int QueryInterface(const void*, void**) override { return 1; }
    int32_t AddRef() override { return AddCount(); }
    int32_t Release() override { return DropCount(); }
};

// Holds one reference and releases it when it goes; takes over the reference
// it is given (a factory's count of 1).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    explicit RefPtr(T* adopted) : p_(adopted) {}
    RefPtr(const RefPtr& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    RefPtr(RefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~RefPtr() { reset(); }

    void reset(T* adopted = nullptr) {
        T* old = std::exchange(p_, adopted);
        if (old) old->Release();
    }
    // Hands the reference to the caller.
    T* release() { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};
