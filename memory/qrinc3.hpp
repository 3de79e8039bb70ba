// The element store: the short (12) and long (40 characters) names of the elements of all sets
// end to end, a set's names from its stadd on; and the index-value stack of the interpreting
// program. Names are held in two contiguous fixed-width buffers, not one string per element.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "modeltables/table_alloc.hpp"
#include "runtime/vt_fixed_names.hpp"

namespace qrinc3 {

inline constexpr std::int32_t stel_width = 12;
inline constexpr std::int32_t longstel_width = 40;

// Names of one width, positions 1..size(), blank-padded; allocated and released as one block.
// The block grows in place (the system may move it without copying), so a large store does not
// need its old and its new size at once. A block handed out by share() is never changed, moved or
// freed while a holder keeps it: the store's next change (set, data(), grow, release) first
// takes a block of its own, a copy, and leaves the shared one to its holders. Pointers from
// data() last until the next share. The store also keeps the length of the longest name of each
// run of positions as names are set, so that the longest of a set's names is known without
// reading them all (longest).
class fixed_names {
public:
    explicit fixed_names(std::int32_t width) : width_(width) {}
    fixed_names(const fixed_names&) = delete;
    fixed_names& operator=(const fixed_names&) = delete;

    std::int32_t width() const { return width_; }
    std::int64_t size() const { return count_; }
    bool allocated() const { return allocated_; }
    // Name at position i, blank-padded to the width.
    std::string_view operator()(std::int64_t i) const {
        return std::string_view(buf_ + (i - 1) * width_, static_cast<std::size_t>(width_));
    }
    // Sets position i: cut or blank-padded to the width.
    void set(std::int64_t i, std::string_view name) {
        own();
        char* p = buf_ + (i - 1) * width_;
        const std::size_t n = name.size() < static_cast<std::size_t>(width_) ? name.size() : width_;
        note_set(i, p, vt::len_trim(name.substr(0, n)));
        name.copy(p, n);
        std::fill(p + n, p + width_, ' ');
    }
    // The characters to write at will (until the next share or longest): every run's longest is
    // found again when next asked for.
    char* data() {
        own();
        runs_unknown_ = true;
        return buf_;
    }
    const char* data() const { return buf_; }
    vt::fixed_names_view view() const { return {buf_, count_, width_}; }
    // The names from position first on as they are now, kept for the holder (null when nothing
    // is allocated).
    std::shared_ptr<const char> share(std::int64_t first) const noexcept {
        if (!block_) return nullptr;
        return std::shared_ptr<const char>(block_, buf_ + (first - 1) * width_);
    }

    // The length without trailing blanks of the longest name of positions first .. first +
    // count - 1 (0 when all are blank, or when they do not lie within 1..size()). Exact: a run's
    // longest kept by set is read as it is, a run written through data() is scanned once and
    // kept, and the positions of a run only partly asked for are scanned.
    std::int32_t longest(std::int64_t first, std::int64_t count) {
        if (count <= 0 || first < 1 || first - 1 > count_ - count) return 0;
        if (runs_unknown_) {
            std::fill(run_longest_.begin(), run_longest_.end(), unknown);
            runs_unknown_ = false;
        }
        const std::int64_t last = first + count - 1;
        std::int32_t m = 0;
        for (std::int64_t k = first; k <= last;) {
            const std::int64_t r = (k - 1) >> run_shift;
            const std::int64_t from = (r << run_shift) + 1, to = std::min(from + run_positions - 1, count_);
            if (k == from && to <= last) {
                std::uint8_t& kept = run_longest_[static_cast<std::size_t>(r)];
                if (kept != unknown) {
                    m = std::max<std::int32_t>(m, kept);
                } else {
                    const std::int32_t found = scan(from, to - from + 1);
                    if (width_ < unknown) kept = static_cast<std::uint8_t>(found);
                    m = std::max(m, found);
                }
                k = to + 1;
            } else {
                const std::int64_t end = std::min(to, last);
                m = std::max(m, scan(k, end - k + 1));
                k = end + 1;
            }
        }
        return m;
    }

    // n positions of blanks through the allocation seam; false on a shortage or when allocated.
    bool allocate(std::int64_t n) {
        if (allocated_ || !vt_alloc_seam::allocation_allowed()) return false;
        const std::int64_t count = n > 0 ? n : 0;
        if (count > max_positions()) return false;
        std::shared_ptr<block> b = new_block(bytes(count));
        if (!b) return false;
        if (!keep_runs(count, true)) return false;
        std::fill(b->p, b->p + count * width_, ' ');
        adopt(std::move(b));
        count_ = count;
        allocated_ = true;
        return true;
    }
    // At least n positions keeping positions 1..size(); the new ones are blank. False on a
    // shortage (the names held stay as they were) or when not allocated.
    bool grow(std::int64_t n) {
        if (!allocated_) return false;
        if (n <= count_) return true;
        if (n > max_positions() || !vt_alloc_seam::allocation_allowed()) return false;
        if (!keep_runs(n, false)) return false;
        if (block_.use_count() > 1) {
            std::shared_ptr<block> b = new_block(bytes(n));
            if (!b) return false;
            std::copy_n(buf_, count_ * width_, b->p);
            adopt(std::move(b));
        } else {
            char* p = static_cast<char*>(std::realloc(buf_, bytes(n)));
            if (p == nullptr) return false;
            block_->p = buf_ = p;
        }
        std::fill(buf_ + count_ * width_, buf_ + n * width_, ' ');
        count_ = n;
        return true;
    }
    bool release() {
        if (!allocated_) return false;
        block_.reset();
        buf_ = nullptr;
        count_ = 0;
        allocated_ = false;
        run_longest_ = std::vector<std::uint8_t>();
        runs_unknown_ = false;
        return true;
    }
    void reset() { release(); }

private:
    struct block {
        char* p = nullptr;
        block() = default;
        block(const block&) = delete;
        block& operator=(const block&) = delete;
        ~block() { std::free(p); }
    };
    // A block of n bytes (null on a shortage).
    static std::shared_ptr<block> new_block(std::size_t n) {
        try {
            auto b = std::make_shared<block>();
            b->p = static_cast<char*>(std::malloc(n));
            return b->p != nullptr ? b : nullptr;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    void adopt(std::shared_ptr<block> b) {
        block_ = std::move(b);
        buf_ = block_->p;
    }
    // The block is the store's alone before a change. Throws std::bad_alloc.
    void own() {
        if (block_.use_count() <= 1) return;
        std::shared_ptr<block> b = new_block(bytes(count_));
        if (!b) throw std::bad_alloc();
        std::copy_n(buf_, count_ * width_, b->p);
        adopt(std::move(b));
    }
    std::int64_t max_positions() const { return (std::int64_t{1} << 56) / width_; }

    // The longest of each run of run_positions positions, unknown when it must be found again
    // (a name of that run shortened from the run's longest); all of them unknown while
    // runs_unknown_ (characters written through data(): one flag, not a pass over the runs at
    // every call). Widths above 254 keep no runs: their every longest is unknown.
    static constexpr int run_shift = 10;
    static constexpr std::int64_t run_positions = std::int64_t{1} << run_shift;
    static constexpr std::uint8_t unknown = 0xff;
    // Room for the runs of n positions: new runs are blank (fresh: all of them); false on a shortage.
    bool keep_runs(std::int64_t n, bool fresh) noexcept {
        try {
            const auto runs = static_cast<std::size_t>((n + run_positions - 1) >> run_shift);
            const std::uint8_t blank = width_ < unknown ? 0 : unknown;
            if (fresh) run_longest_.assign(runs, blank);
            else run_longest_.resize(runs, blank);
            if (fresh) runs_unknown_ = false;
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // Position i, whose characters are at p, is about to hold a name of len characters.
    void note_set(std::int64_t i, const char* p, std::size_t len) {
        const auto r = static_cast<std::size_t>((i - 1) >> run_shift);
        if (runs_unknown_ || i < 1 || r >= run_longest_.size()) return;
        std::uint8_t& kept = run_longest_[r];
        if (kept == unknown) return;
        if (len >= kept) {
            kept = static_cast<std::uint8_t>(len);
        } else if (vt::len_trim(std::string_view(p, static_cast<std::size_t>(width_))) == kept) {
            kept = unknown;  // the run's longest, or one of them, gets shorter
        }
    }
    // The longest of count positions from first, read from the names.
    std::int32_t scan(std::int64_t first, std::int64_t count) const {
        return static_cast<std::int32_t>(
            vt::longest_name(buf_ + (first - 1) * width_, count, static_cast<std::size_t>(width_)));
    }
    std::size_t bytes(std::int64_t n) const {
        return static_cast<std::size_t>(n > 0 ? n : 1) * static_cast<std::size_t>(width_);
    }
    std::int32_t width_;
    std::shared_ptr<block> block_;
    char* buf_ = nullptr;
    std::int64_t count_ = 0;
    bool allocated_ = false;
    std::vector<std::uint8_t> run_longest_;
    bool runs_unknown_ = false;
};

extern fixed_names stel;
extern fixed_names longstel;
extern std::int32_t mmel;         // positions of both
extern std::int64_t mmeli8;       // 8-byte copy that callers refresh

extern vt_tables::column<std::int32_t> iins_values_stack;
extern std::int32_t dim_iins_values_stack;

// "p": mmel = max(n1, 1) positions of blanks in both; "d": release both first (contents lost).
void allel(std::string_view action, std::int32_t n1, std::string& errmes);
// "p": desval positions; "d": grows keeping the values, at minval when desval cannot be had.
void kxaiinsvsk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);

void reset();

}  // namespace qrinc3
