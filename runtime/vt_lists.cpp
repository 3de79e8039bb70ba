// Named growable lists: one slot design used for strings, integers and name references.
#include "runtime/vt_lists.hpp"

#include <algorithm>
#include <string>

#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Shared templates do the work for three list types, and the functions in the three namespaces are
// thin wrappers that choose the checks, the stop texts and how a slot is filled. Items live in
// separately allocated records reached through a vector of unique_ptr, so growing or shifting
// moves pointers, not records. A list must be created before items are added or read; a negative
// list_size marks one that is not. Adding grows first, then shifts or extends, then fills the
// slot. list_ch32 differs in keeping the record of a popped item for a later addition.
constexpr std::int32_t default_volume = 20;

// A number in the free-format layout: one blank, then right-aligned in 11 characters.
std::string free_int(std::int64_t v) { return " " + vt::pad_left(std::to_string(v), 11); }

template <typename List>
void require_created(const List& l) {
    // Callers go on to index list_p right after this check, so they count on direct_stop not
    // returning. A created but empty list has size 0 and passes.
    if (l.list_size < 0) vt_output::direct_stop("list is not initialized");
}

// list_str's bad-position line on standard output.
template <typename List>
void position_line(const List& l, std::string_view what, std::int32_t pos) {
    vt_output::write_terminal_line(" " + std::string(what) + " List '" + l.list_name.chars() +
                                   "' out of bounds at pos " + free_int(pos) + " " + " size=" +
                                   free_int(l.list_size));
}

template <typename List>
void make(List& l, std::optional<std::int32_t> volume, std::optional<std::string_view> lname) {
    // A capacity below 1 would leave no room to grow from; 1 is the least.
    const std::int32_t cap = std::max<std::int32_t>(volume.value_or(default_volume), 1);
    // Clearing before resizing drops earlier items, so resize fills the whole capacity with null
    // slots: a volume of 0 gives one slot, no volume gives 20.
    l.list_p.clear();
    l.list_p.resize(static_cast<std::size_t>(cap));
    l.list_size = 0;
    l.list_name = str(lname ? *lname : std::string_view("UKNOWN"));
}

// Grows a full list to twice its size, moving only the item pointers.
template <typename List>
void change_volume(List& l, std::int32_t new_volume) {
    decltype(l.list_p) slots(static_cast<std::size_t>(new_volume));
    // new_volume must be at least list_size, or this writes past the new vector. Slots above
    // list_size are not carried over; there are none when grow_if_full calls, as the list is then
    // full.
    for (std::int32_t i = 0; i < l.list_size; ++i) slots[i] = std::move(l.list_p[i]);
    l.list_p = std::move(slots);
}

// Must run before list_size is raised, because a full list is recognised by its size equalling the
// slot count. With 20 items in 20 slots the new capacity is 40.
template <typename List>
void grow_if_full(List& l) {
    if (l.list_size == static_cast<std::int32_t>(l.list_p.size()))
        change_volume(l, std::max<std::int32_t>(2 * l.list_size, 1));
}

// Position 1 is index 0. Nothing is checked here, and the slot returned may be null, as it is when
// append is about to fill it.
template <typename List>
auto& slot(List& l, std::int32_t pos) {
    return l.list_p[static_cast<std::size_t>(pos - 1)];
}

// Opens a gap at pos (1..size+1) by moving the items above it one slot up.
template <typename List>
void open_gap(List& l, std::int32_t pos) {
    // Growing replaces the vector, so the iterators must be taken afterwards. It also guarantees
    // that last refers to a real slot.
    grow_if_full(l);
    auto first = l.list_p.begin() + (pos - 1);
    auto last = l.list_p.begin() + l.list_size;
    auto spare = std::move(*last);  // an empty slot, or a kept record (list_ch32)
    // Working from the top down keeps a slot from being overwritten before it has moved. With A,
    // B, C and pos 2, C goes to index 3, B to index 2 and the spare to index 1; with pos at size +
    // 1 nothing moves and the spare returns to its own slot.
    std::move_backward(first, last, last + 1);
    *first = std::move(spare);
    ++l.list_size;
}

// Removes the item at pos, moving the items above it one slot down.
template <typename List>
void close_gap(List& l, std::int32_t pos) {
    auto first = l.list_p.begin() + (pos - 1);
    auto last = l.list_p.begin() + l.list_size;
    first->reset();
    // With A, B, C, D and pos 2, B is already freed, C and D move to indexes 1 and 2, and index 3
    // is left null.
    std::move(first + 1, last, first);
    (last - 1)->reset();
    --l.list_size;
}

template <typename List>
void clear_items(List& l) {
    // Setting the size to 0 here would let an uncreated list pass require_created.
    if (l.list_size < 0) return;
    // Goes over all slots, not just the first list_size, so records kept by list_ch32_pop are
    // freed too. The capacity is unchanged.
    for (auto& s : l.list_p) s.reset();
    l.list_size = 0;
}

// Destroy; `warn_if_unused` writes the warning line for a list without slots.
template <typename List>
void destroy(List& l, bool warn_if_unused) {
    // No slots is the state of a list never created or already destroyed, since make leaves at
    // least one.
    if (l.list_p.empty()) {
        if (warn_if_unused) vt_output::write_terminal_line(" WARNING: list is not in use check code for destructor ");
        l.list_size = -1;
        return;
    }
    l.list_p.clear();
    l.list_p.shrink_to_fit();
    l.list_name.destroy();
    l.list_size = -1;
}

// Bad positions of list_int and list_ch32 (positions below 1 are refused as well).
template <typename List>
void check_pos(const List& l, std::int32_t pos, std::int32_t upper, const char* text) {
    require_created(l);
    // upper is list_size + 1 for an insert, which may go just behind the last item, and list_size
    // otherwise. Top and pop pass list_size as pos too, so an empty list gives pos 0 and stops
    // here.
    if (pos < 1 || pos > upper) vt_output::direct_stop(text);
}

// Bad positions of list_str: the line first, then the stop.
template <typename List>
void check_pos_str(const List& l, std::int32_t pos, std::int32_t upper, const char* what, const char* text) {
    require_created(l);
    if (pos < 1 || pos > upper) {
        position_line(l, what, pos);
        vt_output::direct_stop(text);
    }
}

}  // namespace

// ---------------------------------------------------------------- list_str

namespace vt_list_str {

list_str create_list_str(std::optional<std::int32_t> volume, std::optional<std::string_view> lname) {
    list_str l;
    make(l, volume, lname);
    return l;
}

// A second call returns quietly, because destroy leaves size -1 and no slots. The list_int and
// list_ch32 versions write the warning line in that case.
void list_str_destroy(list_str& l) {
    if (l.list_size < 0 && l.list_p.empty()) return;  // never created: nothing to do
    destroy(l, true);
}

void list_str_append(list_str& l, const str& value) {
    require_created(l);
    grow_if_full(l);
    ++l.list_size;
    slot(l, l.list_size) = std::make_unique<list_item>(list_item{value});
}

void list_str_insert(list_str& l, const str& value, std::int32_t pos) {
    check_pos_str(l, pos, l.list_size + 1, "Insert", "");
    open_gap(l, pos);
    slot(l, pos) = std::make_unique<list_item>(list_item{value});
}

void list_str_set(list_str& l, const str& value, std::int32_t pos) {
    check_pos_str(l, pos, l.list_size, "Set", "entry out of bounds");
    slot(l, pos)->val = value;
}

str list_str_get(const list_str& l, std::int32_t pos) {
    check_pos_str(l, pos, l.list_size, "Get", "");
    return l.list_p[static_cast<std::size_t>(pos - 1)]->val;
}

str list_str_top(const list_str& l) {
    require_created(l);
    // An empty list is no error here, unlike in list_int_top; returning now avoids index -1.
    if (l.list_size == 0) return str("");
    return l.list_p[static_cast<std::size_t>(l.list_size - 1)]->val;
}

str list_str_pop(list_str& l) {
    require_created(l);
    if (l.list_size == 0) return str("");
    // The value is moved out before its record is freed, and the slot is reset while list_size
    // still points to it.
    str v = std::move(slot(l, l.list_size)->val);
    slot(l, l.list_size).reset();
    --l.list_size;
    return v;
}

void list_str_delete(list_str& l, std::int32_t pos) {
    check_pos_str(l, pos, l.list_size, "Delete", "");
    close_gap(l, pos);
}

void list_str_clear(list_str& l) { clear_items(l); }

str join_list_str(const list_str& l, char separator) {
    require_created(l);
    std::string joined;
    for (std::int32_t i = 0; i < l.list_size; ++i) {
        // The separator goes between items only: a, b, c with a comma gives a,b,c, and a single
        // item gets none.
        if (i > 0) joined += separator;
        joined += l.list_p[static_cast<std::size_t>(i)]->val.chars();
    }
    return str(std::move(joined));
}

}  // namespace vt_list_str

// ---------------------------------------------------------------- list_int

namespace vt_list_int {

list_int create_list_int(std::optional<std::int32_t> volume, std::optional<std::string_view> lname) {
    list_int l;
    make(l, volume, lname);
    return l;
}

void list_int_destroy(list_int& l) { destroy(l, true); }

void list_int_append(list_int& l, std::int32_t value) {
    require_created(l);
    grow_if_full(l);
    ++l.list_size;
    slot(l, l.list_size) = std::make_unique<list_item>(list_item{value});
}

void list_int_insert(list_int& l, std::int32_t value, std::int32_t pos) {
    check_pos(l, pos, l.list_size + 1, "entry out of bounds");
    open_gap(l, pos);
    slot(l, pos) = std::make_unique<list_item>(list_item{value});
}

void list_int_set(list_int& l, std::int32_t value, std::int32_t pos) {
    check_pos(l, pos, l.list_size, "entry out of bounds");
    slot(l, pos)->val = value;
}

std::int32_t list_int_get(const list_int& l, std::int32_t pos) {
    check_pos(l, pos, l.list_size, "list_get out of bounds");
    return l.list_p[static_cast<std::size_t>(pos - 1)]->val;
}

std::int32_t list_int_top(const list_int& l) {
    check_pos(l, l.list_size, l.list_size, "list out of bounds");
    return l.list_p[static_cast<std::size_t>(l.list_size - 1)]->val;
}

std::int32_t list_int_pop(list_int& l) {
    check_pos(l, l.list_size, l.list_size, "list out of bounds");
    std::int32_t v = slot(l, l.list_size)->val;
    slot(l, l.list_size).reset();
    --l.list_size;
    return v;
}

void list_int_delete(list_int& l, std::int32_t pos) {
    check_pos(l, pos, l.list_size, "entry out of bounds");
    close_gap(l, pos);
}

void list_int_clear(list_int& l) { clear_items(l); }

}  // namespace vt_list_int

// ---------------------------------------------------------------- list_ch32

namespace vt_list_ch32 {

list_ch32 create_list_ch32(std::optional<std::int32_t> volume, std::optional<std::string_view> lname) {
    list_ch32 l;
    make(l, volume, lname);
    // make may have raised the requested volume to 1, so the capacity is read back from the
    // vector, not from the argument.
    l.list_vol = static_cast<std::int32_t>(l.list_p.size());
    return l;
}

void list_ch32_destroy(list_ch32& l) {
    destroy(l, true);
    l.list_vol = 0;
}

void list_ch32_append(list_ch32& l, std::string* value) {
    require_created(l);
    grow_if_full(l);
    l.list_vol = static_cast<std::int32_t>(l.list_p.size());
    ++l.list_size;
    auto& s = slot(l, l.list_size);
    if (!s) s = std::make_unique<list_item>();  // a popped record is used again
    s->val = value;
}

void list_ch32_insert(list_ch32& l, std::string* value, std::int32_t pos) {
    check_pos(l, pos, l.list_size + 1, "entry out of bounds");
    open_gap(l, pos);
    l.list_vol = static_cast<std::int32_t>(l.list_p.size());
    // After open_gap this slot holds what lay just above the old end: a record kept by an earlier
    // pop, or null, in which case one is allocated.
    auto& s = slot(l, pos);
    if (!s) s = std::make_unique<list_item>();
    s->val = value;
}

void list_ch32_set(list_ch32& l, std::string* value, std::int32_t pos) {
    check_pos(l, pos, l.list_size, "entry out of bounds");
    slot(l, pos)->val = value;
}

std::string* list_ch32_get(const list_ch32& l, std::int32_t pos) {
    check_pos(l, pos, l.list_size, "list_get out of bounds");
    return l.list_p[static_cast<std::size_t>(pos - 1)]->val;
}

std::string* list_ch32_top(const list_ch32& l) {
    check_pos(l, l.list_size, l.list_size, "list out of bounds");
    return l.list_p[static_cast<std::size_t>(l.list_size - 1)]->val;
}

std::string* list_ch32_pop(list_ch32& l) {
    check_pos(l, l.list_size, l.list_size, "list out of bounds");
    std::string* v = slot(l, l.list_size)->val;  // the record stays in its slot
    --l.list_size;
    return v;
}

void list_ch32_delete(list_ch32& l, std::int32_t pos) {
    check_pos(l, pos, l.list_size, "entry out of bounds");
    // Unlike a pop, this frees the record of the removed item; the name it points to is left
    // alone.
    close_gap(l, pos);
}

void list_ch32_clear(list_ch32& l) { clear_items(l); }

}  // namespace vt_list_ch32
