// Data containers of sub-headers: attaching, counting, copying and emptying.
#include "headerarray/data_container.hpp"

#include <limits>

#include "headerarray/ha_char_codecs.hpp"
#include "headerarray/ha_codecs.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_error_classes.hpp"

namespace data_container_types {

namespace {

constexpr std::string_view routine = "set_header_data";

void stop(std::string_view errmes) { termination::error_stop(routine, errmes, termination::prog_err_id); }

// Collects the extents of dimensions from..ndim, counted from 1. set_data passes 2 for kind c, so
// that the string length in dimension 1 stays out of data_dim: an indexer of 12 x 3 x 5 gives {3,
// 5} from 2 and {12, 3, 5} from 1. A start above ndim gives an empty list, which data_size counts
// as one element.
std::vector<std::int32_t> indexer_dims(const indexing_types::indexer& ix, std::int32_t from) {
    std::vector<std::int32_t> d;
    for (std::int32_t k = from; k <= ix.ndim; ++k) d.push_back(static_cast<std::int32_t>(ix.inds(k).dim_size));
    return d;
}

// Appends the elements in the order the indexer visits them. The indexer carries its own position,
// so it is restarted before the walk and again after it, for the next user. Offsets outside
// 1..in.size are skipped, so out can end up shorter than the number of positions visited.
template <class T>
void copy_walk(const ha_view<T>& in, indexing_types::indexer& ix, std::vector<T>& out) {
    indexing_types::indexer_restart(&ix);
    while (!ix.at_end) {
        if (ix.offset >= 1 && ix.offset <= in.size) out.push_back(in(ix.offset));
        ix.inds(1).do_increment();
    }
    indexing_types::indexer_restart(&ix);
}

}  // namespace

data_container::~data_container() { data_container_destroy(*this); }

// The length is widened to 64 bits before the multiplication, so that a large block does not
// overflow 32 bits.
ha_view<char> char_array_to_pointer(char* cdat, std::int32_t clen, std::int64_t cdim) {
    if (clen == 0 || cdim == 0) return {};
    return ha_view<char>(cdat, static_cast<std::int64_t>(clen) * cdim, 1);
}

fixed_strings char_vec_to_chlen_pointer(char* cdat, std::int32_t clen, std::int64_t cdim) {
    if (clen == 0 || cdim == 0) return {};
    return fixed_strings{cdat, clen, cdim};
}

// A c_stride below c_len, such as the 0 of an emptied container, means that the strings stand
// directly one after another.
std::int32_t fixed_stride(const data_container& dat) { return dat.c_stride >= dat.c_len ? dat.c_stride : dat.c_len; }

// The division drops an incomplete last string: 40 characters at a stride of 12 hold 3 strings. A
// stride of 0 gives 0 instead of a division by zero.
std::int64_t fixed_count(const data_container& dat) {
    const std::int32_t step = fixed_stride(dat);
    return step > 0 ? dat.c_dat.size / step : 0;
}

// With a stride of 12 and c_len 8, string 3 is the 8 characters from character 25 on. k is not
// checked, and the result is a view that lasts only as long as the storage behind c_dat.
std::string_view fixed_at(const data_container& dat, std::int64_t k) {
    return std::string_view(dat.c_dat.base + (k - 1) * fixed_stride(dat), static_cast<std::size_t>(dat.c_len));
}

// Without data_dim the result is 1 too, and an extent of 0 makes it 0. For kind c this counts
// strings, not characters.
std::int64_t data_size(const data_container& dat) {
    std::int64_t n = 1;
    if (dat.data_dim)
        for (std::int32_t d : *dat.data_dim) n *= d;
    return n;
}

void set_data(data_container& in_data, const data_args& a) {
    const bool has_dim = a.data_dim.has_value();
    if (a.cdat && has_dim && !a.c_len) stop("Character data needs character length as additional input");
    // This must come before should_release is replaced: the old flag decides whether the old
    // storage is freed.
    if (in_data.index != nullptr || in_data.data_dim) data_container_destroy(in_data);
    if (a.should_release) in_data.should_release = *a.should_release;
    if (a.index != nullptr) {
        if (has_dim) stop("index and data_dim mutally exclusive");
        // The container holds its own reference to the caller's indexer, given back by
        // indexer_release in data_container_destroy.
        indexing_types::indexer_retain(in_data.index, a.index);
        if (a.cdat) {
            in_data.data_dim = indexer_dims(*a.index, 2);
            in_data.c_len = a.index->ndim >= 1 ? static_cast<std::int32_t>(a.index->inds(1).dim_size) : 0;
        } else {
            in_data.data_dim = indexer_dims(*a.index, 1);
        }
    } else if (has_dim) {
        in_data.data_dim = *a.data_dim;
        std::vector<std::int64_t> ext;
        if (a.cdat) {
            ext.push_back(*a.c_len);
            in_data.c_len = *a.c_len;
        }
        // The string length goes in front of the extents, so that the new indexer has the same
        // shape as one a caller would supply: c_len 12 with data_dim {3, 5} gives 12 x 3 x 5.
        for (std::int32_t d : *a.data_dim) ext.push_back(d);
        const std::vector<std::int64_t> ones(ext.size(), 1);
        indexing_types::indexer_init(in_data.index, ext, ones, ext);
    } else {
        stop("Need either index or data_dim");
    }
    if (in_data.thisdata != ' ') stop("Multiple Data not allowed");
    // The first view present in this order decides the kind. With none given the container becomes
    // kind v, which has extents and an indexer but no values.
    if (a.rdat) {
        in_data.r_dat = *a.rdat;
        in_data.thisdata = 'r';
    } else if (a.ddat) {
        in_data.d_dat = *a.ddat;
        in_data.thisdata = 'd';
    } else if (a.idat) {
        in_data.i_dat = *a.idat;
        in_data.thisdata = 'i';
    } else if (a.qdat) {
        in_data.q_dat = *a.qdat;
        in_data.thisdata = 'q';
    } else if (a.ldat) {
        in_data.l_dat = *a.ldat;
        in_data.thisdata = 'l';
    } else if (a.cdat) {
        in_data.c_dat = char_array_to_pointer(a.cdat->base, a.cdat->clen, a.cdat->count);
        // The stride is the width in memory, while c_len is the width as written. With clen 12 and
        // c_len 8 the strings start 12 characters apart and fixed_at returns the first 8 of each.
        in_data.c_stride = a.cdat->clen;
        in_data.c_blank_tail = a.c_blank_tail;
        in_data.thisdata = 'c';
    } else if (a.strdat) {
        in_data.str_dat = *a.strdat;
        in_data.thisdata = 's';
    } else {
        in_data.thisdata = 'v';
    }
    if (a.storage) in_data.owned = a.storage;
}

void compute_data_sparsity(data_container& in_data, bool for_choice) {
    const std::int64_t size = data_size(in_data);
    // The largest 64-bit limit keeps a full count from stopping early. The limit goes to the
    // numeric and logical kinds only; c and s are counted without it.
    const std::int64_t enough = for_choice ? ha_full_from(size) : std::numeric_limits<std::int64_t>::max();
    indexing_types::indexer* ix = in_data.index;
    if (ix != nullptr) {
        switch (in_data.thisdata) {
        case 'r': har_data_write_r_r::compute_sparsity_r(in_data.r_dat, *ix, in_data.nnon_zero, enough); break;
        case 'd': har_data_write_d_d::compute_sparsity_d(in_data.d_dat, *ix, in_data.nnon_zero, enough); break;
        case 'i': har_data_write_i_i::compute_sparsity_i(in_data.i_dat, *ix, in_data.nnon_zero, enough); break;
        case 'q': har_data_write_q_q::compute_sparsity_q(in_data.q_dat, *ix, in_data.nnon_zero, enough); break;
        case 'l': har_data_write_l_l::compute_sparsity_l(in_data.l_dat, *ix, in_data.nnon_zero, enough); break;
        case 'c':
            har_data_write_c_c::compute_sparsity_c(in_data.c_dat, *ix, in_data.nnon_zero);
            in_data.c_len = ix->ndim >= 1 ? static_cast<std::int32_t>(ix->inds(1).dim_size) : 0;
            break;
        case 's':
            har_data_write_s_c::compute_sparsity_s(in_data.str_dat, *ix, in_data.nnon_zero, in_data.c_len);
            break;
        default: break;
        }
    }
    in_data.sparsity = ha_sparsity(in_data.nnon_zero, size);
}

// Leaves dataout untouched when datain has no indexer, no extents or no values. The copy is dense,
// so it gets a fresh indexer built from data_dim instead of sharing the source's: a 2 x 3 section
// of a 10 x 10 array becomes 6 adjacent elements with extents {2, 3}.
void copy_data_if_possible(const data_container& datain, data_container& dataout) {
    if (datain.index == nullptr || !datain.data_dim) return;
    indexing_types::indexer& ix = *datain.index;
    data_args a;
    a.should_release = true;
    a.data_dim = *datain.data_dim;
    auto take = [&](const auto& view, auto& slot) {
        using T = std::remove_const_t<std::remove_reference_t<decltype(view(1))>>;
        auto store = std::make_shared<std::vector<T>>();
        copy_walk(view, ix, *store);
        // The pointer is taken only after the walk, since a growing vector moves its buffer.
        // a.storage then keeps that vector alive behind the view.
        slot = ha_view<T>(store->data(), static_cast<std::int64_t>(store->size()));
        a.storage = store;
    };
    switch (datain.thisdata) {
    case 'r': take(datain.r_dat, a.rdat.emplace()); break;
    case 'd': take(datain.d_dat, a.ddat.emplace()); break;
    case 'i': take(datain.i_dat, a.idat.emplace()); break;
    case 'q': take(datain.q_dat, a.qdat.emplace()); break;
    case 's': take(datain.str_dat, a.strdat.emplace()); break;
    case 'l': {
        // bool vectors are packed: hold the copy in a plain array
        auto store = std::shared_ptr<bool[]>(new bool[static_cast<std::size_t>(data_size(datain))]());
        std::int64_t k = 0;
        indexing_types::indexer_restart(&ix);
        while (!ix.at_end) {
            // The array has a fixed size, so k is bounded here as well as the offset. The view
            // made below covers the k elements really copied.
            if (ix.offset >= 1 && ix.offset <= datain.l_dat.size && k < data_size(datain))
                store[static_cast<std::size_t>(k++)] = datain.l_dat(ix.offset);
            ix.inds(1).do_increment();
        }
        indexing_types::indexer_restart(&ix);
        a.ldat = ha_view<bool>(store.get(), k);
        a.storage = store;
        break;
    }
    case 'c': {
        auto store = std::make_shared<std::vector<char>>();
        copy_walk(datain.c_dat, ix, *store);
        // The indexer walks single characters with the string length as dimension 1, so the copied
        // strings lie c_len apart: strings of 8 held 12 apart are packed to 8.
        a.cdat = fixed_strings{store->data(), datain.c_len, data_size(datain)};
        a.c_len = datain.c_len;
        a.storage = store;
        break;
    }
    default: return;
    }
    set_data(dataout, a);
    compute_data_sparsity(dataout);
    // compute_data_sparsity has just set c_len anew; the source's width is put back so that the
    // copy is written as wide as the original.
    if (datain.thisdata == 'c' || datain.thisdata == 's') dataout.c_len = datain.c_len;
}

// Only owned storage is let go and its views cleared. A view on the caller's array stays as it
// was, so the blank thisdata is what marks the container as empty.
void data_container_destroy(data_container& dat) {
    if (dat.should_release && dat.thisdata != ' ' && dat.thisdata != 'v') {
        dat.owned.reset();
        dat.r_dat = {};
        dat.d_dat = {};
        dat.i_dat = {};
        dat.q_dat = {};
        dat.l_dat = {};
        dat.c_dat = {};
        dat.str_dat = {};
    }
    dat.c_stride = 0;
    dat.c_blank_tail = false;
    if (dat.index != nullptr) indexing_types::indexer_release(dat.index);
    dat.data_dim.reset();
    dat.thisdata = ' ';
}

}  // namespace data_container_types
