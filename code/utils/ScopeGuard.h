// Runs a callable when the scope ends, unless dismissed. The callable's exceptions are swallowed:
// a guard runs during unwinding, where one more exception would end the program.
#pragma once

#include <functional>
#include <utility>

namespace qvutils {

class ScopeGuard {
public:
    explicit ScopeGuard(std::function<void()> action) : action_(std::move(action)) {}
    ~ScopeGuard() {
        if (!dismissed_ && action_) {
            try {
                action_();
            } catch (...) {
            }
        }
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    void dismiss() { dismissed_ = true; }

private:
    std::function<void()> action_;
    bool dismissed_ = false;
};

} // namespace qvutils
