#pragma once
// An event of an outside service with handlers attached and detached by their owner,
// the way a script adds its method to a delegate in OnEnable and takes it off in
// OnDisable. The services raise their events from the frame loop, on the main thread.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/LogFormat.h"

namespace sl::sdk {

template <typename... Args>
class AdEvent {
  public:
    using Handler = std::function<void(Args...)>;

    explicit AdEvent(std::string name = "event") : name_(std::move(name)) {}

    // `owner` and `method` name the handler for Remove, like a method bound to its object.
    // Adding the same pair twice attaches it twice, as a delegate would.
    void Add(const void* owner, std::string method, Handler fn) {
        handlers_.push_back({nextId_++, owner, std::move(method), std::move(fn)});
    }
    // Takes off the handler of that owner and method added last; nothing when absent.
    void Remove(const void* owner, const std::string& method) {
        for (size_t i = handlers_.size(); i-- > 0;)
            if (handlers_[i].owner == owner && handlers_[i].method == method) {
                handlers_.erase(handlers_.begin() + long(i));
                return;
            }
    }
    void RemoveAll(const void* owner) {
        std::erase_if(handlers_, [owner](const Entry& e) { return e.owner == owner; });
    }
    bool Has(const void* owner, const std::string& method) const {
        for (auto& e : handlers_)
            if (e.owner == owner && e.method == method) return true;
        return false;
    }
    size_t Count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

    // Calls the handlers attached when the call began, oldest first. A handler taken off
    // by an earlier one is skipped (its object may be gone); one that fails is logged and
    // the others still run.
    void Invoke(Args... args) {
        std::vector<uint64_t> ids;
        ids.reserve(handlers_.size());
        for (auto& e : handlers_) ids.push_back(e.id);
        for (uint64_t id : ids) {
            Handler fn;
            std::string method;
            for (auto& e : handlers_)
                if (e.id == id) {
                    fn = e.fn;
                    method = e.method;
                    break;
                }
            if (!fn) continue;
            try {
                fn(args...);
            } catch (const std::exception& ex) {
                Log::Errorf("{} handler {} failed: {}", name_, method, ex.what());
            }
        }
    }

  private:
    struct Entry {
        uint64_t id;
        const void* owner;
        std::string method;
        Handler fn;
    };
    std::string name_;
    std::vector<Entry> handlers_;
    uint64_t nextId_ = 1;
};

}  // namespace sl::sdk
