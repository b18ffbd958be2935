#pragma once
#include <memory>
#include <string>
#include <vector>

#include "scene/SceneNode.h"
#include "scene/SceneParent.h"

// A message of the tests' own, outside the system's codes.
inline constexpr NodeMessage kProbe = static_cast<NodeMessage>(0x7001);

// A node (Base = SceneNode) or parent (Base = SceneParent) that writes what
// happens to it into a shared log: "hide N", "destroy N", "closing N",
// "attached N" and "N" for every kProbe message, which it answers with its
// own result.
template <class Base>
class Recorder : public Base {
public:
    Recorder(std::string name, std::vector<std::string>* log, int result = 1)
        : name_(std::move(name)), log_(log), result_(result) {}

    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override {
        if (message == kProbe) {
            log_->push_back(name_);
            return result_;
        }
        if (message == NodeMessage::Attached) {
            log_->push_back("attached " + name_);
            return result_;
        }
        if (message == NodeMessage::Closing) log_->push_back("closing " + name_);
        return Base::HandleMessage(message, wParam, lParam);
    }
    int SetFlags(int32_t bits, bool on) override {
        if (bits == NodeFlag::Shown && !on) log_->push_back("hide " + name_);
        return Base::SetFlags(bits, on);
    }
    int Destroy() override {
        log_->push_back("destroy " + name_);
        return Base::Destroy();
    }

    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::vector<std::string>* log_;
    int result_;
};

using RecNode = Recorder<SceneNode>;
using RecParent = Recorder<SceneParent>;
