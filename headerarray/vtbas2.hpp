// Records through which the typed header reads and writes exchange what they know of a header.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "runtime/vt_text.hpp"

namespace vtbas2 {

inline constexpr int max_ha_args = 15;
inline constexpr std::size_t ha_name_width = 40;          // coefficient, set and element names
inline constexpr std::size_t coeff_args_text_width = 128;

namespace detail {
// cut_names for names Width characters apart: each name but the last few goes in one copy of
// its whole width (a few moves, no call), and what lies beyond its w characters is written over
// by the names after it; the last ones, whose whole copy would pass out + count * w, are cut.
template <std::size_t Width>
void cut_names_from(char* out, const char* p, std::size_t count, std::size_t w) {
    const std::size_t bytes = count * w;
    const std::size_t whole = bytes >= Width ? (bytes - Width) / w + 1 : 0;  // names k < whole
    std::size_t k = 0;
    for (; k < whole; ++k) std::memcpy(out + k * w, p + k * Width, Width);
    for (; k < count; ++k) std::memcpy(out + k * w, p + k * Width, w);
}
}  // namespace detail

// The first w characters of each of count names of width characters side by side at p
// (w <= width), side by side at out: exactly count * w bytes are written, nothing beyond them.
// Names as wide as the element store's (12) or as the name fields (40) move a whole name at a
// time; other widths one call per name.
inline void cut_names(char* out, const char* p, std::int64_t count, std::size_t w, std::size_t width) {
    if (count <= 0 || w == 0) return;
    const auto n = static_cast<std::size_t>(count);
    if (w == width) {
        std::memcpy(out, p, n * w);
        return;
    }
    switch (width) {
    case 12: return detail::cut_names_from<12>(out, p, n, w);
    case ha_name_width: return detail::cut_names_from<ha_name_width>(out, p, n, w);
    default:
        for (std::size_t k = 0; k < n; ++k) std::memcpy(out + k * w, p + k * width, w);
    }
}

// The longest name (without trailing blanks) of count names, from name first (from 1), of a
// names buffer whose names lie width characters apart: what the writer of the buffer found
// while filling it, so that a reader need not scan the names again. source, when given, holds
// the same names source_width (>= longest) apart, blanks beyond longest, and stays so while
// held: a reader may keep the names from there instead of copying them out of the buffer.
struct longest_of_names {
    std::int64_t first = 0;
    std::int64_t count = 0;
    std::int32_t width = 0;
    std::int32_t longest = 0;
    std::shared_ptr<const char> source = nullptr;
    std::int32_t source_width = 0;
};

// Names left to be written into a names buffer when it is first read: count names lying
// source_width apart from source (held while they wait, so that they do not change), each cut
// to its first width characters, side by side from character at of the buffer.
struct deferred_names {
    std::size_t at = 0;
    std::shared_ptr<const char> source;
    std::int64_t count = 0;
    std::size_t width = 0;
    std::size_t source_width = 0;
};

// The packed element names of a header's set and element information: held like an optional
// vector, but copies share one buffer until one of them is changed through non-const access
// (which first takes a private copy), and share() hands the header layer a reference to it, so
// that the names of a large set are kept there without being copied. Pointers into the buffer
// from non-const access last until the next copy or share. What the buffer's writer noted of
// its names' lengths (note_longest) goes with the buffer and is dropped by any change to it:
// every non-const access, assignment, reset or emplace. Its writer may leave parts of the buffer
// to be filled from where the names lie (deferred_names): the first read of any kind by any
// copy (*, ->, share) fills them, once; size() and the notes do not, so a reader that finds
// a set's names through a note never has them copied into the buffer at all.
class shared_names {
public:
    shared_names() = default;
    shared_names(std::vector<char> v) : p_(std::make_shared<std::vector<char>>(std::move(v))) {}
    // Takes over a buffer held by no one else (its deleter may keep its storage for later use);
    // the parts later are filled on its first read, the rest is written already.
    explicit shared_names(std::shared_ptr<std::vector<char>> p, std::vector<deferred_names> later = {})
        : p_(std::move(p)) {
        if (p_ && !later.empty()) {
            pending_ = std::make_shared<pending>();
            pending_->parts = std::move(later);
        }
    }
    shared_names& operator=(std::vector<char> v) {
        p_ = std::make_shared<std::vector<char>>(std::move(v));
        pending_.reset();
        longest_.clear();
        return *this;
    }
    bool has_value() const noexcept { return p_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    void reset() noexcept {
        p_.reset();
        pending_.reset();
        longest_.clear();
    }
    void swap(shared_names& o) noexcept {
        p_.swap(o.p_);
        pending_.swap(o.pending_);
        longest_.swap(o.longest_);
    }
    std::vector<char>& emplace(std::size_t n, char c) {
        p_ = std::make_shared<std::vector<char>>(n, c);
        pending_.reset();
        longest_.clear();
        return *p_;
    }
    const std::vector<char>& operator*() const { return *filled(); }
    const std::vector<char>* operator->() const { return filled(); }
    std::vector<char>& operator*() { return own(); }
    std::vector<char>* operator->() { return &own(); }
    // The buffer itself (null when there is none); it does not change while shared.
    std::shared_ptr<const std::vector<char>> share() const {
        filled();
        return p_;
    }
    // Characters in the buffer (0 when there is none), read or not.
    std::size_t size() const noexcept { return p_ ? p_->size() : 0; }
    // Whether every part of the buffer is written (false while parts wait for the first read).
    bool written() const noexcept { return !pending_ || pending_->done.load(std::memory_order_acquire); }
    // Notes the longest of a run of the buffer's names, as its writer found it (call after
    // the last change to the buffer).
    void note_longest(const longest_of_names& l) {
        if (p_) longest_.push_back(l);
    }
    // What was noted since the buffer's last change.
    std::span<const longest_of_names> longest_noted() const noexcept { return longest_; }

private:
    struct pending {
        std::once_flag once;
        std::atomic<bool> done{false};
        std::vector<deferred_names> parts;
    };
    // The buffer with every part written (null when there is none).
    const std::vector<char>* filled() const {
        if (pending_ && !pending_->done.load(std::memory_order_acquire)) {
            std::call_once(pending_->once, [this] {
                for (const deferred_names& d : pending_->parts)
                    cut_names(p_->data() + d.at, d.source.get(), d.count, d.width, d.source_width);
                pending_->parts = std::vector<deferred_names>();  // the sources are let go
                pending_->done.store(true, std::memory_order_release);
            });
        }
        return p_.get();
    }
    std::vector<char>& own() {
        filled();
        pending_.reset();
        longest_.clear();
        if (p_ && p_.use_count() > 1) p_ = std::make_shared<std::vector<char>>(*p_);
        return *p_;
    }
    std::shared_ptr<std::vector<char>> p_;
    std::shared_ptr<pending> pending_;
    std::vector<longest_of_names> longest_;
};

// Set and element information of one header. Texts hold their values without padding; their
// fields are 40 characters wide.
struct tphasetandeltinfo {
    bool coeffdimknown = false;
    std::int32_t coeffdim = -1;
    std::string csname;
    bool setinfoknown = false;
    std::array<std::string, max_ha_args> setnames{};
    std::array<char, max_ha_args> argstatus = blank_statuses();   // 'k', 'u', 'e'
    std::array<std::int64_t, max_ha_args> argelad{};              // first name in stel, from 1
    std::int32_t numsetargwitheltshere = -1;
    std::array<std::int64_t, max_ha_args> argelno{};              // element number in its set
    std::int32_t numargwhichareelements = -1;
    std::array<std::string, max_ha_args> argeltnames{};
    shared_names stel;                                            // names packed, lenstringsinstel each
    std::int64_t totalsizestel = 0;
    std::int64_t numstringsinstel = -1;
    std::int32_t lenstringsinstel = -1;
    std::string coeffplusargsasstring;

    static constexpr std::array<char, max_ha_args> blank_statuses() {
        std::array<char, max_ha_args> a{};
        a.fill(' ');
        return a;
    }
};

// Basic information of a header for the typed get operations.
struct tphabasicinfo {
    std::string header;                 // 40 characters
    std::string datatype;               // 2 characters
    std::string stmeth;                 // 4 characters
    std::int32_t numdims = 0;
    std::array<std::int64_t, max_ha_args> sizearrayi8 = ones();
    std::int64_t totalarraysizei8 = 1;
    std::string longname;               // 1024 characters
    std::int32_t stringlength = 0;
    std::int32_t haversioninteger = 0;
    bool knownumsetandelt = false;
    std::int32_t maxlenseteltname = 0;
    std::int64_t numseteltherei8 = 0;

    static constexpr std::array<std::int64_t, max_ha_args> ones() {
        std::array<std::int64_t, max_ha_args> a{};
        a.fill(1);
        return a;
    }
};

}  // namespace vtbas2
