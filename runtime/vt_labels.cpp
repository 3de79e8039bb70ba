// Array positions and element labels: column-major positions (first argument fastest), component
// numbers to element numbers, and the labels that messages, tables and header-array files show.
#include "runtime/vt_labels.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>

#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"

namespace {

constexpr std::size_t elt_name_field = 40;
constexpr char quote = '"';

// The first character of a separator, a blank when it is empty.
char sep_char(std::string_view sep) { return sep.empty() ? ' ' : sep[0]; }

// Whether set s has its element names in the store.
bool names_known(const vt::array1<char>& stelst, std::int64_t s) {
    return s >= 1 && s <= stelst.size() && stelst(s) == 'k';
}

// Element name of entry `at` of the store up to its last non-blank (at least one character), or
// an empty optional-like result when `at` lies outside the store: the caller then shows the number.
// The store is a vt::array1<std::string> or a vt::fixed_names_view.
template <typename Store>
bool store_name(const Store& stel, std::int64_t at, std::string& name) {
    if (at < 1 || at > stel.size()) return false;
    const std::string_view n = vt::trim_right(stel(at));
    name = n.empty() ? std::string(1, ' ') : std::string(n);
    return true;
}

std::string set_name(std::string_view rout, const vt::array1<std::string>& stnm, std::int64_t s) {
    if (s < 1 || s > stnm.size()) termination::error_stop(rout, "E-Set number out of range", termination::prog_err_id);
    const std::string_view n = vt::trim_right(stnm(s));
    return n.empty() ? std::string(1, ' ') : std::string(n);
}

std::string digits(std::int64_t v) {
    std::string f(30, ' ');
    std::int32_t len = 0;
    std::string e;
    vtpi8tc(v, false, f, len, e);
    return f.substr(0, static_cast<std::size_t>(len));
}

// A label being built into a caller's field; every piece must fit.
class LabelField {
public:
    LabelField(std::string_view rout, std::string& chr, std::int32_t& lchar) : rout_(rout), chr_(chr), lchar_(lchar) {
        chr_.assign(chr_.size(), ' ');
        lchar_ = 0;
    }
    void put(std::string_view piece) {
        if (static_cast<std::size_t>(lchar_) + piece.size() > chr_.size()) too_short();
        chr_.replace(static_cast<std::size_t>(lchar_), piece.size(), piece);
        lchar_ += static_cast<std::int32_t>(piece.size());
    }
    void put_name(std::string_view name, bool addquo) {
        if (addquo) put(std::string_view(&quote, 1));
        put(name);
        if (addquo) put(std::string_view(&quote, 1));
    }
    // Element numbers go into the rest of the field, which stops on its own when they do not fit.
    void put_number(std::int64_t v, bool wide) {
        if (static_cast<std::size_t>(lchar_) >= chr_.size()) too_short();
        const std::size_t room = chr_.size() - static_cast<std::size_t>(lchar_);
        std::array<char, 24> buf{};
        const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
        const auto len = static_cast<std::size_t>(end - buf.data());
        if (v < 0 || ec != std::errc() || len > room) {
            // Let the writer of the number make its own stop.
            std::string rest(room, ' ');
            std::int32_t l = 0;
            std::string e;
            if (wide) {
                vtpi8tc(v, false, rest, l, e);
            } else {
                vtpitc(static_cast<std::int32_t>(v), rest, l, e);
            }
        }
        put(std::string_view(buf.data(), len));
    }

private:
    [[noreturn]] void too_short() {
        termination::error_stop(rout_, "E-CHAR too short", termination::user_err_id);
        std::abort();
    }
    std::string_view rout_;
    std::string& chr_;
    std::int32_t& lchar_;
};

// Multiplication that wraps instead of overflowing, as the fixed-width products it stands for.
template <typename T>
T wrap_mul(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
}
template <typename T>
T wrap_add(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}

template <typename T>
T array_position(std::int32_t acdim, const vt::array1<T>& arg, const vt::array1<T>& dim) {
    if (acdim <= 0) return 1;
    T position = static_cast<T>(arg(1) - 1);
    T multiplier = 1;
    for (std::int32_t i = 2; i <= acdim; ++i) {
        multiplier = wrap_mul(multiplier, dim(i - 1));
        position = wrap_add(position, wrap_mul(multiplier, static_cast<T>(arg(i) - 1)));
    }
    return wrap_add(position, T{1});
}

}  // namespace

void vtarrposi4(std::int32_t acdim, std::int32_t, const vt::array1<std::int32_t>& argarray,
                const vt::array1<std::int32_t>& dimarray, std::int32_t& arrposition, std::string&) {
    arrposition = array_position(acdim, argarray, dimarray);
}

void vtarrposi8(std::int32_t acdim, std::int32_t, const vt::array1<std::int64_t>& argarray,
                const vt::array1<std::int64_t>& dimarray, std::int64_t& arrposition, std::string&) {
    arrposition = array_position(acdim, argarray, dimarray);
}

void vtcmultarr(std::int32_t acdim, const vt::array1<std::int64_t>& dimarray, vt::array1<std::int64_t>& multarray,
                std::string&) {
    vt_callinfo::scope ci("VTCMULTARR");
    for (std::int64_t i = 1; i <= 15; ++i) multarray(i) = 1;
    for (std::int32_t i = 2; i <= acdim && i <= 15; ++i) multarray(i) = wrap_mul(multarray(i - 1), dimarray(i - 1));
}

void vtcbpbase(std::int32_t thisdim, std::int32_t acdim, const vt::array1<std::int64_t>& aposarray,
               const vt::array1<std::int64_t>& multarray, vt::array1<std::int64_t>& bigposbase, std::string&) {
    if (thisdim > acdim) return;
    bigposbase(thisdim) =
        wrap_add(wrap_mul(aposarray(thisdim) - 1, multarray(thisdim)), bigposbase(thisdim + 1));
}

void vtcnta(std::int32_t cmpno, std::int32_t narg, std::int32_t, const vt::array1<std::int32_t>& setsz,
            vt::array1<std::int32_t>& arg, std::string&) {
    if (narg > 7) termination::error_stop("VTCNTA", "E-NARG too big", termination::prog_err_id);
    if (narg <= 0) return;
    // Products of the sizes; a product beyond every component number saturates (the quotient is 0).
    std::array<std::int64_t, 8> p{};
    p[0] = 1;
    constexpr std::int64_t cap = std::int64_t{1} << 40;
    for (std::int32_t i = 1; i <= narg; ++i) {
        const std::int64_t next = p[static_cast<std::size_t>(i - 1)] * setsz(i);
        p[static_cast<std::size_t>(i)] = next > cap ? cap : next;
    }
    std::int64_t r = static_cast<std::int64_t>(cmpno) - 1;
    for (std::int32_t i = narg; i >= 1; --i) {
        const std::int64_t div = p[static_cast<std::size_t>(i - 1)];
        if (div <= 0) termination::error_stop("VTCNTA", "E-Cannot divide by DIV here", termination::prog_err_id);
        const std::int64_t q = r / div;
        if (i == narg && q >= setsz(narg)) {
            vt_output::vt_to_out_8(vt_output::out_mode::terminal, 0, "CMPNO=", m_str::str_from_int(cmpno),
                                   ", NARG=", m_str::str_from_int(narg),
                                   ", N1=", m_str::str_from_re(static_cast<float>(q)),
                                   ", SETSZ(NARG)=", m_str::str_from_re(static_cast<float>(setsz(narg))));
            termination::error_stop("VTCNTA", "E-CMPNO too big", termination::prog_err_id);
        }
        if (q + 1 < 1 || q + 1 > setsz(i))
            termination::error_stop("VTCNTA", "E-Argument out of range", termination::prog_err_id);
        arg(i) = static_cast<std::int32_t>(q + 1);
        r %= div;
    }
}

namespace {
template <typename Store>
void element_label(std::int32_t narg, std::int32_t darg, const vt::array1<std::int32_t>& arg,
                   const vt::array1<std::int32_t>& argset, const vt::array1<char>& stelst,
                   const vt::array1<std::int32_t>& elad, const Store& stel, std::string_view sep, bool addquo,
                   std::string& chr, std::int32_t& lchar) {
    if (darg < narg) termination::error_stop("VTATC2", "DARG < NARG", termination::user_err_id);
    if (narg < 0) {
        lchar = 0;
        return;
    }
    LabelField f("VTATC2", chr, lchar);
    if (narg == 0) {
        f.put("1");
        return;
    }
    if (narg >= 2) f.put("(");
    for (std::int32_t i = 1; i <= narg; ++i) {
        const std::int32_t s = argset(i);
        std::string name;
        if (names_known(stelst, s) && s <= elad.size() &&
            store_name(stel, static_cast<std::int64_t>(elad(s)) + arg(i) - 1, name)) {
            if (name.size() > elt_name_field)
                termination::error_stop("VTATC2", "LEN(ELTNAM) < LEN(STEL(1))", termination::user_err_id);
            f.put_name(name, addquo);
        } else {
            f.put_number(arg(i), false);
        }
        if (i < narg) f.put(sep);
    }
    if (narg >= 2) f.put(")");
}
}  // namespace

void vtatc2(std::int32_t narg, std::int32_t darg, const vt::array1<std::int32_t>& arg,
            const vt::array1<std::int32_t>& argset, std::int32_t, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& elad, std::int32_t, const vt::array1<std::string>& stel,
            std::string_view sep, bool addquo, std::string& chr, std::int32_t& lchar, std::string&) {
    element_label(narg, darg, arg, argset, stelst, elad, stel, sep, addquo, chr, lchar);
}

void vtatc2(std::int32_t narg, std::int32_t darg, const vt::array1<std::int32_t>& arg,
            const vt::array1<std::int32_t>& argset, std::int32_t, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& elad, std::int32_t, vt::fixed_names_view stel, std::string_view sep,
            bool addquo, std::string& chr, std::int32_t& lchar, std::string&) {
    element_label(narg, darg, arg, argset, stelst, elad, stel, sep, addquo, chr, lchar);
}

namespace {
template <typename Store>
void component_label(std::int32_t vcno, std::int32_t cmpno, std::int32_t numvc, const vt::array1<std::string>& vcnam,
                     const vt::array1<std::int32_t>& vcnind, const vt::array1<std::int32_t>& vcstn,
                     std::int32_t mmnst, const vt::array1<char>& stelst, const vt::array1<std::int32_t>& ssz,
                     const vt::array1<std::int32_t>& elad, std::int32_t mmel, const Store& stel, std::string_view sep,
                     bool addquo, std::string& chr, std::int32_t& lchar, std::string& errmes) {
    vt_callinfo::scope ci("VTCTA2");
    if (vcno < 1 || vcno > numvc || vcno > vcnam.size() || vcno > vcnind.size())
        termination::error_stop("VTCTA2", "E-VCNO out of range", termination::prog_err_id);
    const std::int32_t n = vcnind(vcno);
    std::int32_t k = 0;
    inttot(vcno - 1, vcno - 1, vcnind, k, errmes);
    vt::array1<std::int32_t> sets(n > 0 ? n : 0), sizes(n > 0 ? n : 0), arg(n > 0 ? n : 0);
    for (std::int32_t i = 1; i <= n && i <= 7; ++i) {
        if (static_cast<std::int64_t>(k) + i > vcstn.size())
            termination::error_stop("VTCTA2", "E-VCNO out of range", termination::prog_err_id);
        sets(i) = vcstn(k + i);
        if (sets(i) < 1 || sets(i) > ssz.size())
            termination::error_stop("VTCTA2", "E-Set number out of range", termination::prog_err_id);
        sizes(i) = ssz(sets(i));
    }
    vtcnta(cmpno, n, n, sizes, arg, errmes);

    std::string name20 = vt::pad(vcnam(vcno), 20);
    std::string_view name = vt::trim_right(name20);
    if (name.empty()) name = std::string_view(name20).substr(0, 1);
    LabelField f("VTCTA2", chr, lchar);
    f.put(name);
    if (n <= 0) return;
    std::string part(100, ' ');
    std::int32_t lpart = 0;
    vtatc2(n, n, arg, sets, mmnst, stelst, elad, mmel, stel, sep, addquo, part, lpart, errmes);
    if (n == 1) f.put("(");
    f.put(std::string_view(part).substr(0, static_cast<std::size_t>(lpart)));
    if (n == 1) f.put(")");
}
}  // namespace

void vtcta2(std::int32_t vcno, std::int32_t cmpno, std::int32_t, std::int32_t numvc,
            const vt::array1<std::string>& vcnam, const vt::array1<std::int32_t>& vcnind, std::int32_t,
            const vt::array1<std::int32_t>& vcstn, std::int32_t mmnst, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& ssz, const vt::array1<std::int32_t>& elad, std::int32_t mmel,
            const vt::array1<std::string>& stel, std::string_view sep, bool addquo, std::string& chr,
            std::int32_t& lchar, std::string& errmes) {
    component_label(vcno, cmpno, numvc, vcnam, vcnind, vcstn, mmnst, stelst, ssz, elad, mmel, stel, sep, addquo, chr,
                    lchar, errmes);
}

void vtcta2(std::int32_t vcno, std::int32_t cmpno, std::int32_t, std::int32_t numvc,
            const vt::array1<std::string>& vcnam, const vt::array1<std::int32_t>& vcnind, std::int32_t,
            const vt::array1<std::int32_t>& vcstn, std::int32_t mmnst, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& ssz, const vt::array1<std::int32_t>& elad, std::int32_t mmel,
            vt::fixed_names_view stel, std::string_view sep, bool addquo, std::string& chr, std::int32_t& lchar,
            std::string& errmes) {
    component_label(vcno, cmpno, numvc, vcnam, vcnind, vcstn, mmnst, stelst, ssz, elad, mmel, stel, sep, addquo, chr,
                    lchar, errmes);
}

namespace {
template <typename Pos, typename Store>
void header_label(std::string_view rout, std::int32_t narg, const vt::array1<Pos>& argpos, bool usesetandeltinfo,
                  const vt::array1<std::int32_t>& argset, const vt::array1<char>& stelst,
                  const vt::array1<Pos>& elad, std::int32_t lenstringsinstel, const Store& stel,
                  std::string_view sep, bool addquo, bool useargeltnam, const vt::array1<std::string>& argeltnamarray,
                  std::string& chr, std::int32_t& lchar) {
    constexpr bool wide = sizeof(Pos) == 8;
    if (lenstringsinstel > static_cast<std::int32_t>(elt_name_field))
        termination::error_stop(rout, "E-ELTNAM is too short", termination::prog_err_id);
    if (narg > argpos.size() || (usesetandeltinfo && narg > argset.size()))
        termination::error_stop(rout, "E-NARG too big", termination::prog_err_id);
    if (narg < 0) {
        lchar = 0;
        return;
    }
    LabelField f(rout, chr, lchar);
    if (narg == 0) {
        f.put("1");
        return;
    }
    if (narg >= 2) f.put("(");
    std::int64_t next_e = 0;
    const auto width = static_cast<std::size_t>(lenstringsinstel > 0 ? lenstringsinstel : 0);
    for (std::int32_t i = 1; i <= narg; ++i) {
        bool written = false;
        if (usesetandeltinfo) {
            const std::int32_t s = argset(i);
            const char status = (s >= 1 && s <= stelst.size()) ? stelst(s) : ' ';
            std::string name;
            if (status == 'k' && s <= elad.size() &&
                store_name(stel, static_cast<std::int64_t>(elad(s)) + argpos(i) - 1, name)) {
                name = std::string(vt::trim_right(vt::pad(name, width)));
                f.put_name(name.empty() ? " " : name, addquo);
                written = true;
            } else if (status == 'e') {
                if (!useargeltnam)
                    termination::error_stop(rout, "E-STELST=\"e\" not allowed here", termination::prog_err_id);
                ++next_e;
                if (next_e > argeltnamarray.size())
                    termination::error_stop(rout, "E-NARG too big", termination::prog_err_id);
                const std::string_view n = vt::trim_right(argeltnamarray(next_e));
                f.put_name(n.empty() ? " " : n, addquo);
                written = true;
            }
        }
        if (!written) f.put_number(argpos(i), wide);
        if (i < narg) f.put(sep);
    }
    if (narg >= 2) f.put(")");
}
}  // namespace

void vtatc3i4(std::int32_t narg, const vt::array1<std::int32_t>& argposi4, bool usesetandeltinfo,
              const vt::array1<std::int32_t>& argset, std::int32_t, const vt::array1<char>& stelst,
              const vt::array1<std::int32_t>& eladi4, std::int32_t, std::int32_t lenstringsinstel,
              const vt::array1<std::string>& stel, std::string_view sep, bool addquo, bool useargeltnam,
              const vt::array1<std::string>& argeltnamarray, std::string& chr, std::int32_t& lchar, std::string&) {
    header_label("VTATC3I4", narg, argposi4, usesetandeltinfo, argset, stelst, eladi4, lenstringsinstel, stel, sep,
                 addquo, useargeltnam, argeltnamarray, chr, lchar);
}

void vtatc3i4(std::int32_t narg, const vt::array1<std::int32_t>& argposi4, bool usesetandeltinfo,
              const vt::array1<std::int32_t>& argset, std::int32_t, const vt::array1<char>& stelst,
              const vt::array1<std::int32_t>& eladi4, std::int32_t, std::int32_t lenstringsinstel,
              vt::fixed_names_view stel, std::string_view sep, bool addquo, bool useargeltnam,
              const vt::array1<std::string>& argeltnamarray, std::string& chr, std::int32_t& lchar, std::string&) {
    header_label("VTATC3I4", narg, argposi4, usesetandeltinfo, argset, stelst, eladi4, lenstringsinstel, stel, sep,
                 addquo, useargeltnam, argeltnamarray, chr, lchar);
}

void vtatc3i8(std::int32_t narg, const vt::array1<std::int64_t>& argposi8, bool usesetandeltinfo,
              const vt::array1<std::int32_t>& argset, std::int32_t, const vt::array1<char>& stelst,
              const vt::array1<std::int64_t>& eladi8, std::int64_t, std::int32_t lenstringsinstel,
              const vt::array1<std::string>& stel, std::string_view sep, bool addquo, bool useargeltnam,
              const vt::array1<std::string>& argeltnamarray, std::string& chr, std::int32_t& lchar, std::string&) {
    header_label("VTATC3I8", narg, argposi8, usesetandeltinfo, argset, stelst, eladi8, lenstringsinstel, stel, sep,
                 addquo, useargeltnam, argeltnamarray, chr, lchar);
}

void vtatc3i8(std::int32_t narg, const vt::array1<std::int64_t>& argposi8, bool usesetandeltinfo,
              const vt::array1<std::int32_t>& argset, std::int32_t, const vt::array1<char>& stelst,
              const vt::array1<std::int64_t>& eladi8, std::int64_t, std::int32_t lenstringsinstel,
              vt::fixed_names_view stel, std::string_view sep, bool addquo, bool useargeltnam,
              const vt::array1<std::string>& argeltnamarray, std::string& chr, std::int32_t& lchar, std::string&) {
    header_label("VTATC3I8", narg, argposi8, usesetandeltinfo, argset, stelst, eladi8, lenstringsinstel, stel, sep,
                 addquo, useargeltnam, argeltnamarray, chr, lchar);
}

void vtagst(std::int32_t narg, std::int32_t, const vt::array1<std::int32_t>& agsetn, std::int32_t start,
            std::int32_t, const vt::array1<std::string>& stnam, std::string_view sep, std::string& chr,
            std::int32_t& lchar, std::string& errmes) {
    vt_callinfo::scope ci("VTAGST");
    lchar = 0;
    if (narg <= 0) return;
    chr.assign(chr.size(), ' ');
    const auto put = [&](std::string_view piece) {
        chr.replace(static_cast<std::size_t>(lchar), piece.size(), piece);
        lchar += static_cast<std::int32_t>(piece.size());
    };
    if (chr.empty()) termination::error_stop("VTAGST", "E-CHAR too short", termination::user_err_id);
    put("(");
    for (std::int32_t i = 1; i <= narg; ++i) {
        const std::int64_t at = static_cast<std::int64_t>(start) + i - 1;
        if (at < 1 || at > agsetn.size())
            termination::error_stop("VTAGST", "E-Set number out of range", termination::prog_err_id);
        const std::string name = set_name("VTAGST", stnam, agsetn(at));
        std::string e;
        tstlei(lchar + static_cast<std::int32_t>(name.size()) + 1, static_cast<std::int32_t>(chr.size()), "E 3 110", e);
        if (!e.empty() && e[0] == 'E') {
            errmes = e;
            termination::error_stop("VTAGST", errmes, termination::user_err_id);
        }
        put(name);
        put(i < narg ? std::string(1, sep_char(sep)) : std::string(")"));
    }
}

namespace {
// The set-and-element text: pieces are cut to the field; a piece that leaves no room for the
// character after it makes the run stop after the last argument.
template <typename Eln, typename Elad, typename Store>
void set_element_text(std::string_view rout, std::int32_t actdim, std::string_view sep,
                      const vt::array1<std::int32_t>& stnarray, const vt::array1<Eln>& elnarray,
                      const vt::array1<std::string>& stnm, const vt::array1<char>& stelst,
                      const vt::array1<Elad>& elad, const Store& stel, std::string& sech,
                      std::int32_t& lsech) {
    const std::size_t width = sech.size();
    sech.assign(width, ' ');
    lsech = 1;
    if (actdim <= 0) return;
    if (actdim > stnarray.size() || actdim > elnarray.size())
        termination::error_stop(rout, "E-SECH too small", termination::prog_err_id);
    if (width == 0) termination::error_stop(rout, "E-SECH too small", termination::prog_err_id);
    sech[0] = '(';
    std::size_t used = 1;
    bool too_small = false;
    std::int32_t placeholders = 0;
    for (std::int32_t i = 1; i <= actdim; ++i) {
        const std::int32_t s = stnarray(i);
        const std::int64_t e = elnarray(i);
        std::string piece;
        if (e == 0) {
            piece = set_name(rout, stnm, s);
        } else if (e < 0) {
            piece = "%" + digits(++placeholders);
        } else {
            std::string name;
            if (names_known(stelst, s) && s <= elad.size() &&
                store_name(stel, static_cast<std::int64_t>(elad(s)) + e - 1, name)) {
                piece = std::string(1, quote) + name + quote;
            } else {
                piece = digits(e);
            }
        }
        const std::size_t fit = used + piece.size() <= width ? piece.size() : width - used;
        sech.replace(used, fit, piece.substr(0, fit));
        used += fit;
        if (used < width) {
            sech[used++] = i < actdim ? sep_char(sep) : ')';
        } else {
            too_small = true;
        }
    }
    lsech = static_cast<std::int32_t>(used);
    if (too_small) termination::error_stop(rout, "E-SECH too small", termination::prog_err_id);
}
}  // namespace

void vtses3(std::int32_t actdim, std::string_view sep, std::int32_t, const vt::array1<std::int32_t>& stnarray,
            const vt::array1<std::int32_t>& elnarray, std::int32_t, const vt::array1<std::string>& stnm,
            const vt::array1<char>& stelst, const vt::array1<std::int32_t>& elad, std::int32_t,
            const vt::array1<std::string>& stel, std::string& sech, std::int32_t& lsech, std::string&) {
    vt_callinfo::scope ci("VTSES3");
    set_element_text("VTSES3", actdim, sep, stnarray, elnarray, stnm, stelst, elad, stel, sech, lsech);
}

void vtses3(std::int32_t actdim, std::string_view sep, std::int32_t, const vt::array1<std::int32_t>& stnarray,
            const vt::array1<std::int32_t>& elnarray, std::int32_t, const vt::array1<std::string>& stnm,
            const vt::array1<char>& stelst, const vt::array1<std::int32_t>& elad, std::int32_t,
            vt::fixed_names_view stel, std::string& sech, std::int32_t& lsech, std::string&) {
    vt_callinfo::scope ci("VTSES3");
    set_element_text("VTSES3", actdim, sep, stnarray, elnarray, stnm, stelst, elad, stel, sech, lsech);
}

void vtses3i8(std::int32_t actdim, std::string_view sep, std::int32_t, const vt::array1<std::int32_t>& stnarray,
              const vt::array1<std::int64_t>& elnarray, std::int32_t, const vt::array1<std::string>& stnm,
              const vt::array1<char>& stelst, const vt::array1<std::int64_t>& elad, std::int64_t,
              const vt::array1<std::string>& stel, std::string& sech, std::int32_t& lsech, std::string&) {
    vt_callinfo::scope ci("VTSES3I8");
    set_element_text("VTSES3I8", actdim, sep, stnarray, elnarray, stnm, stelst, elad, stel, sech, lsech);
}

void vtses3i8(std::int32_t actdim, std::string_view sep, std::int32_t, const vt::array1<std::int32_t>& stnarray,
              const vt::array1<std::int64_t>& elnarray, std::int32_t, const vt::array1<std::string>& stnm,
              const vt::array1<char>& stelst, const vt::array1<std::int64_t>& elad, std::int64_t,
              vt::fixed_names_view stel, std::string& sech, std::int32_t& lsech, std::string&) {
    vt_callinfo::scope ci("VTSES3I8");
    set_element_text("VTSES3I8", actdim, sep, stnarray, elnarray, stnm, stelst, elad, stel, sech, lsech);
}

void vtses2(std::int32_t actdim, std::string_view sep, std::int32_t stn1, std::int32_t stn2, std::int32_t stn3,
            std::int32_t stn4, std::int32_t stn5, std::int32_t stn6, std::int32_t stn7, std::int32_t eln1,
            std::int32_t eln2, std::int32_t eln3, std::int32_t eln4, std::int32_t eln5, std::int32_t eln6,
            std::int32_t eln7, std::int32_t, const vt::array1<std::string>& stnm, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& elad, std::int32_t, const vt::array1<std::string>& stel,
            std::string& sech, std::int32_t& lsech, std::string&) {
    vt_callinfo::scope ci("VTSES2");
    if (actdim > 7)
        termination::error_stop("VTSES2", "E-Cannot handle ACTDIM>7. Use VTSES3 instead?", termination::prog_err_id);
    const vt::array1<std::int32_t> stn{stn1, stn2, stn3, stn4, stn5, stn6, stn7};
    const vt::array1<std::int32_t> eln{eln1, eln2, eln3, eln4, eln5, eln6, eln7};
    set_element_text("VTSES2", actdim, sep, stn, eln, stnm, stelst, elad, stel, sech, lsech);
}

void vtses2(std::int32_t actdim, std::string_view sep, std::int32_t stn1, std::int32_t stn2, std::int32_t stn3,
            std::int32_t stn4, std::int32_t stn5, std::int32_t stn6, std::int32_t stn7, std::int32_t eln1,
            std::int32_t eln2, std::int32_t eln3, std::int32_t eln4, std::int32_t eln5, std::int32_t eln6,
            std::int32_t eln7, std::int32_t, const vt::array1<std::string>& stnm, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& elad, std::int32_t, vt::fixed_names_view stel,
            std::string& sech, std::int32_t& lsech, std::string&) {
    vt_callinfo::scope ci("VTSES2");
    if (actdim > 7)
        termination::error_stop("VTSES2", "E-Cannot handle ACTDIM>7. Use VTSES3 instead?", termination::prog_err_id);
    const vt::array1<std::int32_t> stn{stn1, stn2, stn3, stn4, stn5, stn6, stn7};
    const vt::array1<std::int32_t> eln{eln1, eln2, eln3, eln4, eln5, eln6, eln7};
    set_element_text("VTSES2", actdim, sep, stn, eln, stnm, stelst, elad, stel, sech, lsech);
}

void qrhlngelt(std::string_view stringtoparse, std::string& shorteltname, std::string& longeltname, std::string&) {
    vt_callinfo::scope ci("QRHLNGELT");
    const std::string_view text = vt::trim_right(stringtoparse);
    shorteltname.clear();
    longeltname.clear();
    if (const std::size_t at = text.find(":::"); at != std::string_view::npos) {
        shorteltname = std::string(text.substr(0, at));
        longeltname = std::string(text.substr(at + 3));
    } else if (const std::size_t at2 = text.find("::"); at2 != std::string_view::npos) {
        shorteltname = std::string(text.substr(0, at2));
        longeltname = shorteltname + ":" + std::string(text.substr(at2 + 2));
    } else {
        shorteltname = std::string(text.substr(0, 12));
        longeltname = std::string(text);
    }
}
