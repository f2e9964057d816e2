// namemap.h: boxes by name, for patchers of any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct Box;

// Names to boxes, kept open (one array of slots, probed in order): opening a patcher looks up
// every box's name and every cord's two ends, and a slot holds a short name itself, so most
// lookups read one place in memory. A removed name leaves a mark that probes run on past.
class NameMap {
  public:
    Box *find(std::string_view name) const {
        if (slots_.empty()) return nullptr;
        size_t h = hash(name);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot &s = slots_[i];
            if (s.state == kEmpty) return nullptr;
            if (s.state == kUsed && s.hash == h && s.name == name) return s.box;
        }
    }
    // Names `name` b, in place of any box it named.
    void set(std::string_view name, Box *b) {
        if (Slot *s = slot_of(name)) {
            s->box = b;
            return;
        }
        if ((used_ + gone_ + 1) * 2 > slots_.size()) regrow();
        put(hash(name), std::string(name), b);
    }
    // Names `name` b unless it names a box already: false then, and that box stays. One
    // probe for both, as opening a patcher does for every box's id.
    bool add(std::string_view name, Box *b) {
        if ((used_ + gone_ + 1) * 2 > slots_.size()) regrow();
        size_t h = hash(name);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot &s = slots_[i];
            if (s.state == kEmpty) break;
            if (s.state == kUsed && s.hash == h && s.name == name) return false;
        }
        put(h, std::string(name), b);
        return true;
    }
    void erase(std::string_view name) {
        if (Slot *s = slot_of(name)) {
            s->state = kGone;
            s->name.clear();
            --used_, ++gone_;
        }
    }
    size_t size() const { return used_; }
    // Room for n names without growing: a patcher being opened knows how many boxes it has,
    // and a map grown by doubling would move every name it held, out of the caches, each time.
    void reserve(size_t n) {
        size_t want = 64;
        while (want < (n + gone_ + 1) * 2) want *= 2;
        if (want > slots_.size()) resize(want);
    }

  private:
    enum : uint8_t { kEmpty, kUsed, kGone };
    struct Slot {
        size_t hash = 0;
        std::string name;
        Box *box = nullptr;
        uint8_t state = kEmpty;
    };
    static size_t hash(std::string_view s) { return std::hash<std::string_view>{}(s); }
    Slot *slot_of(std::string_view name) {
        if (slots_.empty()) return nullptr;
        size_t h = hash(name);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot &s = slots_[i];
            if (s.state == kEmpty) return nullptr;
            if (s.state == kUsed && s.hash == h && s.name == name) return &s;
        }
    }
    void put(size_t h, std::string &&name, Box *b) {
        size_t i = h & mask_;
        while (slots_[i].state == kUsed) i = (i + 1) & mask_;
        if (slots_[i].state == kGone) --gone_;
        slots_[i].hash = h;
        slots_[i].name = std::move(name);
        slots_[i].box = b;
        slots_[i].state = kUsed;
        ++used_;
    }
    // Twice the room when it is mostly names; the same room, without the marks, when not.
    void regrow() { resize(slots_.empty() ? 64 : used_ * 4 >= slots_.size() ? slots_.size() * 2 : slots_.size()); }
    void resize(size_t n) {
        std::vector<Slot> old(n);
        old.swap(slots_);
        mask_ = n - 1;
        used_ = gone_ = 0;
        for (Slot &s : old)
            if (s.state == kUsed) put(s.hash, std::move(s.name), s.box);
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0, used_ = 0, gone_ = 0;
};

}  // namespace vorn
