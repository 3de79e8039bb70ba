// Comment blocks ahead of text arrays and mappings.
#include "datastatements/comment_blocks.hpp"

#include <algorithm>
#include <array>

#include "datastatements/item_tables.hpp"
#include "datastatements/value_access.hpp"
#include "memory/qrinc3.hpp"
#include "memory/string_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "platform/edit_format.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "sets/subset_relation.hpp"

namespace {

// The title, the argument text, the underline and the label line are all cut to this many
// characters.
constexpr std::size_t title_width = 128;

// Joins the sizes with "x". A dimension that num does not hold counts as 1, and no dimensions at
// all give "1". With nind 3 and num holding 4 and 2 the result is "4x2x1".
std::string sizes_text(std::int32_t nind, const vt::array1<std::int32_t>& num) {
    std::string t;
    for (std::int32_t i = 1; i <= nind; ++i) {
        if (i > 1) t += 'x';
        t += std::to_string(i <= num.size() ? num(i) : 1);
    }
    return t.empty() ? "1" : t;
}

// word: "real", "integer", "string" or empty (no type); article: "a real", ...
void write_block(std::int32_t txun, std::string_view csname, const std::string& word, const std::string& article,
                 std::int32_t nind, const vt::array1<std::int32_t>& num, std::string_view setsep,
                 std::string_view wrlabel, const vt::array1<std::int32_t>& stn, const vt::array1<std::int32_t>& eln,
                 const vt::array1<std::string>& stnm, const vt::array1<char>& stelst,
                 const vt::array1<std::int32_t>& elad, std::int32_t mmel, const vt::array1<std::string>& stel,
                 std::int32_t mmnst, std::string& errmes) {
    // A name of blanks is replaced by its first character, and an empty one by a space, so the
    // title always has something after "Values of".
    std::string name(vt::trim_right(csname));
    if (name.empty()) name = csname.empty() ? " " : std::string(csname.substr(0, 1));
    std::string title = " ! Values of " + name;
    // pos marks where the part to be underlined ends. It moves past the argument text further
    // down, but not past the size text, which stays without an underline.
    std::size_t pos = title.size();
    bool sizeline = false;
    std::string sizes;
    if (nind > 0) {
        // The argument text gets just the columns left in the title; a name that already fills the
        // width leaves an empty buffer.
        std::string sech(title_width - std::min(title_width, pos), ' ');
        std::int32_t lsech = 0;
        vtses3(nind, setsep, static_cast<std::int32_t>(stn.size()), stn, eln, mmnst, stnm, stelst, elad, mmel, stel,
               sech, lsech, errmes);
        title += sech.substr(0, static_cast<std::size_t>(lsech));
        pos = title.size();
        sizes = sizes_text(nind, num);
        // A flat 20 columns is allowed for the words around the size. With pos 40 and size "10x5"
        // the sum is 64, so the size joins the title; with pos 60 it is 84 and the size gets a
        // line of its own after the underline.
        if (pos + sizes.size() + 20 <= 78) {
            title += " - " + (word.empty() ? std::string("an") : article) + " array of size " + sizes;
        } else {
            sizeline = true;
        }
    } else {
        title += "  (a single " + (word.empty() ? std::string("number") : word) + ")";
    }
    // The cut comes after the size text was added, while pos still holds the length from before
    // it, so the underline length does not depend on the size.
    if (title.size() > title_width) title.resize(title_width);
    std::string under = " !" + std::string(title_width - 2, '-');
    under.resize(pos);
    vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, txun, "\\\\n !\\\\n", vt::trim_right(title),
                           "\\\\n", under, "\\\\n !");
    if (sizeline)
        vt_output::vt_to_out_n(
            vt_output::out_mode::file_if_unit, txun,
            word.empty() ? " ! This array is of size " : " ! This " + word + " array is of size ", sizes,
            "\\\\n !");
    // A label of blanks writes no line. Up to 74 characters it is put in brackets, giving at most
    // 79 columns; a longer one goes without brackets and loses whatever passes the title width.
    const std::string_view label = vt::trim(wrlabel);
    if (!label.empty()) {
        std::string line = label.size() <= 74 ? " ! [" + std::string(label) + "]" : " ! " + std::string(label);
        if (line.size() > title_width) line.resize(title_width);
        vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, txun, vt::trim_right(line), "\\\\n !");
    }
}

}  // namespace

// Turns the type letter into the words of the title and leaves the layout to write_block. The
// letter is checked first, so an unexpected one stops before any part of the block is written.
void kxhwct2(std::int32_t txun, std::string_view csname, char csvcdatatype, std::int32_t nind,
             const vt::array1<std::int32_t>& num, std::string_view setsep, std::string_view wrlabel,
             const vt::array1<std::int32_t>& setnoarray, const vt::array1<std::int32_t>& eltnoarray,
             std::int32_t mmnst, const vt::array1<std::string>& stnm, const vt::array1<char>& stelst,
             const vt::array1<std::int32_t>& elad, std::int32_t mmel, const vt::array1<std::string>& stel,
             std::string& errmes) {
    vt_callinfo::scope ci("KXHWCT2");
    std::string word, article;
    switch (csvcdatatype) {
    case 'r': word = "real", article = "a real"; break;
    case 'i': word = "integer", article = "an integer"; break;
    case 's': word = "string", article = "a string"; break;
    default:
        errmes = std::string("E-Unexpected type: ") + csvcdatatype;
        return termination::error_stop("KXHWCT", errmes, termination::prog_err_id);
    }
    write_block(txun, csname, word, article, nind, num, setsep, wrlabel, setnoarray, eltnoarray, stnm, stelst, elad,
                mmel, stel, mmnst, errmes);
}

// Gathers the seven separate set and element numbers into two arrays and shares write_block with
// kxhwct2. The empty type words make the title read "an array of size" or "a single number".
void kxhwct(std::int32_t txun, std::string_view csname, std::int32_t nind, const vt::array1<std::int32_t>&,
            const vt::array1<std::int32_t>& num, std::string_view setsep, std::string_view wrlabel, std::int32_t stn1,
            std::int32_t stn2, std::int32_t stn3, std::int32_t stn4, std::int32_t stn5, std::int32_t stn6,
            std::int32_t stn7, std::int32_t eln1, std::int32_t eln2, std::int32_t eln3, std::int32_t eln4,
            std::int32_t eln5, std::int32_t eln6, std::int32_t eln7, std::int32_t mmnst,
            const vt::array1<std::string>& stnm, const vt::array1<char>& stelst, const vt::array1<std::int32_t>& elad,
            std::int32_t mmel, const vt::array1<std::string>& stel, std::string& errmes) {
    vt_callinfo::scope ci("KXHWCT");
    // The arrays built below have seven entries, so a larger nind would ask for arguments that
    // they do not hold.
    if (nind > 7) {
        errmes = "E-Cannot handle NIND>7. Use KXHWCT2 instead?";
        return termination::error_stop("KXHWCT", errmes, termination::prog_err_id);
    }
    const vt::array1<std::int32_t> stn{stn1, stn2, stn3, stn4, stn5, stn6, stn7};
    const vt::array1<std::int32_t> eln{eln1, eln2, eln3, eln4, eln5, eln6, eln7};
    write_block(txun, csname, "", "", nind, num, setsep, wrlabel, stn, eln, stnm, stelst, elad, mmel, stel, mmnst,
                errmes);
}

namespace {

constexpr std::int32_t max_list_args = 11;  // arguments the labelled list walks
constexpr std::size_t list_line_width = 1024;

// Callers use this as "return list_stop(...)", so their own work ends at that point in every case.
void list_stop(std::string_view text, std::string& errmes) {
    ds_items::stop("KXWCTXA", text, termination::prog_err_id, errmes);
}

// A value line: the value field from column 3, "!" at column bang (later when the field reaches
// it, so no character of the value is lost), the comment five columns after the "!".
std::string value_line(const std::string& field, std::size_t bang, std::string_view comment) {
    std::string line = "  " + field;
    // The "!" never lands on the field, because the column is at least one past it and the resize
    // therefore cannot shorten the line. A 15-character field with bang 18 puts "!" in column 18;
    // a 16-character field moves it to column 19.
    bang = std::max(bang, line.size() + 1);
    line.resize(bang - 1, ' ');
    line += "!    ";
    line += comment;
    return line;
}

}  // namespace

// Checks the arguments, writes the how-much-data line, then steps through the positions like an
// odometer. Each round maps the positions to the declared sets, builds the element comment,
// fetches one value and writes one line.
void kxwctxa(std::int32_t csno, std::int32_t dimargarrays, const vt::array1<std::int32_t>& thiswrarg,
             const vt::array1<std::int32_t>& thiswrseteltisin, std::int32_t outunit, std::int32_t numsstouse,
             std::string& errmes) {
    vt_callinfo::scope ci("KXWCTXA");
    using namespace kdkxcom1;
    // The work arrays have max_args entries, and nind is held to dimargarrays below, so this test
    // also bounds every index made from an argument number.
    if (dimargarrays > ds_items::max_args) return list_stop("E-DimArgArrays too large", errmes);
    if (csno < 1 || csno > numcs || csno > cstp.size()) return list_stop("E - csno out of range", errmes);
    const ds_items::item it = ds_items::item_args("KXWCTXA", true, csno);
    const std::int32_t nind = it.nind;
    if (nind > dimargarrays || nind > thiswrarg.size() || nind > thiswrseteltisin.size())
        return list_stop("E-DimArgArrays smaller than the number of arguments", errmes);

    // Per argument: how many positions it takes, the set it runs over (or is fixed in) and the
    // fixed position.
    std::array<std::int64_t, ds_items::max_args> count{}, fixedpos{};
    std::array<std::int32_t, ds_items::max_args> ownset{};
    // These defaults describe a fixed argument: one position, at element 1. In fixedpos a positive
    // number means fixed and 0 means that the argument runs.
    count.fill(1);
    fixedpos.fill(1);
    for (std::int32_t i = 1; i <= nind; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::int32_t w = thiswrarg(i);
        // A positive entry is the set to run over. Otherwise its negative is the fixed element: -3
        // with a set of 5 elements gives fixedpos 3 and count 1. An entry of 0 fails the range
        // test, as elements count from 1.
        if (w > 0) {
            ownset[k] = w;
            // A negative size is taken as 0, which later ends the list without value lines.
            count[k] = std::max(ds_items::set_size("KXWCTXA", w), 0);
            fixedpos[k] = 0;
        } else {
            ownset[k] = thiswrseteltisin(i);
            const std::int32_t size = ds_items::set_size("KXWCTXA", ownset[k]);
            if (-w < 1 || -w > size) return list_stop("E-Fixed element outside its set", errmes);
            fixedpos[k] = -w;
        }
    }

    // How-much-data line.
    std::string sizes;
    // A fixed argument shows as 1. A set of 4 elements followed by a fixed argument starts the
    // line with "4  1  ".
    for (std::int32_t i = 1; i <= nind; ++i) sizes += std::to_string(count[static_cast<std::size_t>(i - 1)]) + "  ";
    std::string name = it.name.empty() ? std::string(" ") : it.name;
    std::string hmd;
    switch (it.type) {
    case 'r': hmd = sizes + "real col_order coefficient " + name + " ;"; break;
    case 'i': hmd = sizes + "integer col_order coefficient " + name + " ;"; break;
    case 's':
        hmd = sizes + "strings length " + std::to_string(csno <= cschlen.size() ? cschlen(csno) : 0) +
              " col_order coefficient " + name + " ;";
        break;
    default: return list_stop(std::string("E-Unexpected type: ") + it.type, errmes);
    }
    vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, outunit, "\\\\n ", vt::trim_right(hmd),
                           "\\\\n");
    // This test comes after the how-much-data line, so that line is already out when a coefficient
    // with 12 arguments stops here.
    if (nind > max_list_args) return list_stop("E-More than 11 arguments in a labelled list", errmes);
    // The loop below writes a line before it looks for a next position, so an argument without
    // elements has to end the call here. The how-much-data line with its 0 remains.
    for (std::int32_t i = 1; i <= nind; ++i)
        if (count[static_cast<std::size_t>(i - 1)] == 0) return;

    const std::int32_t nst = std::max<std::int32_t>(mmnst, 0);
    // A local copy with exactly nst entries; sets beyond the end of stadd keep address 0.
    vt::array1<std::int32_t> elad(nst, 0);
    for (std::int32_t s = 1; s <= std::min<std::int32_t>(nst, static_cast<std::int32_t>(stadd.size())); ++s) elad(s) = stadd(s);
    const vt::fixed_names_view names = qrinc3::stel.view();
    const std::int32_t nel = static_cast<std::int32_t>(std::min<std::int64_t>(qrinc3::mmel, names.size()));
    vt::array1<std::int32_t> stn(ds_items::max_args, 0), eln(ds_items::max_args, 0);
    // Entries past nind stay at 1 for the value fetch, which receives the whole array.
    vt::array1<std::int64_t> argarray(ds_items::max_args, 1);
    std::array<std::int64_t, ds_items::max_args> at{};
    for (std::int32_t i = 1; i <= nind; ++i) at[static_cast<std::size_t>(i - 1)] = 1;
    std::string chars(list_line_width, ' ');

    for (;;) {
        // The positions in the declared sets.
        for (std::int32_t i = 1; i <= nind; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            // at counts positions in the set that the argument runs over, whereas the value and
            // its element name are looked up by position in the declared set. When the two sets
            // are the same, big simply keeps the value of small.
            const std::int32_t small = static_cast<std::int32_t>(fixedpos[k] > 0 ? fixedpos[k] : at[k]);
            std::int32_t big = small;
            if (ownset[k] != it.sets[k]) kxss2bs(small, ownset[k], it.sets[k], numsstouse, big, errmes);
            stn(i) = it.sets[k];
            eln(i) = big;
            argarray(i) = big;
        }
        std::string comment(list_line_width, ' ');
        std::int32_t lcomment = 0;
        vtses3(nind, ",", ds_items::max_args, stn, eln, nst, stnam, stelst, elad, nel, names, comment, lcomment, errmes);
        // The returned length is held to 0..1024 before it is used, so the resize can neither wrap
        // a negative number nor lengthen the buffer.
        comment.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(lcomment, 0, static_cast<std::int32_t>(list_line_width))));

        std::string line;
        // String values have no fixed column for the "!": it follows the closing quote, wherever
        // the text ends.
        if (it.type == 's') {
            std::array<std::int32_t, ds_items::max_args> args4{};
            for (std::int32_t i = 1; i <= nind; ++i) args4[static_cast<std::size_t>(i - 1)] = eln(i);
            std::int32_t e = 0;
            psimmod2::get1vchcs(csno, args4.data(), static_cast<std::int32_t>(list_line_width), 1, chars.data(), e, errmes);
            line = " \"" + chars.substr(0, static_cast<std::size_t>(std::max(e, 0))) + "\" !  " + comment;
        } else {
            bool isreal = false, isdouble = false;
            float rv = 0.0f;
            double dv = 0.0;
            std::int32_t iv = 0;
            // The fetch reports the kind of value through the two flags; with neither set the
            // result is taken from iv.
            kxget1vri(csno, "cs", argarray, isreal, isdouble, rv, dv, iv, errmes);
            std::string field;
            if (isreal) {
                field = vtfmt::format_real(rv, "1PG15.8E2");
                // Two leading blanks and a 15-column field fill columns 1 to 17, which puts the
                // "!" in 18.
                line = value_line(field, 18, comment);
            } else if (isdouble) {
                field = vtfmt::format_real(dv, "1PG20.11E2");
                // An exponent of three digits takes one column more rather than asterisks.
                if (field.find('*') != std::string::npos) field = vtfmt::format_real(dv, "1PG21.11E3");
                // The 20-column field gives "!" in column 23; the 21-column form used for long
                // exponents moves it to 24.
                line = value_line(field, 23, comment);
            } else {
                std::int32_t len = 0;
                field.assign(12, ' ');
                vtaitc(iv, field, len, errmes);
                field.resize(static_cast<std::size_t>(std::max(len, 0)));
                // Integers of up to 10 characters keep the "!" in column 13; one of 11 characters,
                // sign included, moves it to 14.
                line = value_line(field, 13, comment);
            }
        }
        vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, outunit, vt::trim_right(line));

        // Next position, the first argument fastest.
        std::int32_t i = 1;
        // Fixed arguments are passed over. A running one that is at its end goes back to 1 and
        // carries into the next. Counts 2 and 3 give (1,1), (2,1), (1,2), (2,2), (1,3), (2,3).
        for (; i <= nind; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            if (fixedpos[k] > 0) continue;
            if (at[k] < count[k]) {
                ++at[k];
                break;
            }
            at[k] = 1;
        }
        // The loop runs off the end only when no argument could advance, so the list is complete.
        // With no arguments, or with all of them fixed, this happens after one line.
        if (i > nind) return;
    }
}
