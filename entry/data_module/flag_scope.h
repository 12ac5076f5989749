// Sets a flag for the life of a scope and gives it back its former value
// however the scope ends, exceptions included; scopes nest.
#pragma once

namespace ambrel::data_module {

class [[nodiscard]] FlagScope {
public:
    FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

}  // namespace ambrel::data_module
