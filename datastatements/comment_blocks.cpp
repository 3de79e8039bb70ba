// Comment blocks ahead of text arrays and mappings.
#include "datastatements/comment_blocks.hpp"

#include <algorithm>

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

constexpr std::size_t title_width = 128;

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
    std::string name(vt::trim_right(csname));
    if (name.empty()) name = csname.empty() ? " " : std::string(csname.substr(0, 1));
    std::string title = " ! Values of " + name;
    std::size_t pos = title.size();
    bool sizeline = false;
    std::string sizes;
    if (nind > 0) {
        std::string sech(title_width - std::min(title_width, pos), ' ');
        std::int32_t lsech = 0;
        vtses3(nind, setsep, static_cast<std::int32_t>(stn.size()), stn, eln, mmnst, stnm, stelst, elad, mmel, stel,
               sech, lsech, errmes);
        title += sech.substr(0, static_cast<std::size_t>(lsech));
        pos = title.size();
        sizes = sizes_text(nind, num);
        if (pos + sizes.size() + 20 <= 78) {
            title += " - " + (word.empty() ? std::string("an") : article) + " array of size " + sizes;
        } else {
            sizeline = true;
        }
    } else {
        title += "  (a single " + (word.empty() ? std::string("number") : word) + ")";
    }
    if (title.size() > title_width) title.resize(title_width);
    std::string under = " !" + std::string(title_width - 2, '-');
    under.resize(pos);
    vt_output::vt_to_out_n('u', txun, "\\\\n !\\\\n", vt::trim_right(title), "\\\\n", under, "\\\\n !");
    if (sizeline)
        vt_output::vt_to_out_n('u', txun, word.empty() ? " ! This array is of size " : " ! This " + word + " array is of size ",
                               sizes, "\\\\n !");
    const std::string_view label = vt::trim(wrlabel);
    if (!label.empty()) {
        std::string line = label.size() <= 74 ? " ! [" + std::string(label) + "]" : " ! " + std::string(label);
        if (line.size() > title_width) line.resize(title_width);
        vt_output::vt_to_out_n('u', txun, vt::trim_right(line), "\\\\n !");
    }
}

}  // namespace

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

void kxhwct(std::int32_t txun, std::string_view csname, std::int32_t nind, const vt::array1<std::int32_t>&,
            const vt::array1<std::int32_t>& num, std::string_view setsep, std::string_view wrlabel, std::int32_t stn1,
            std::int32_t stn2, std::int32_t stn3, std::int32_t stn4, std::int32_t stn5, std::int32_t stn6,
            std::int32_t stn7, std::int32_t eln1, std::int32_t eln2, std::int32_t eln3, std::int32_t eln4,
            std::int32_t eln5, std::int32_t eln6, std::int32_t eln7, std::int32_t mmnst,
            const vt::array1<std::string>& stnm, const vt::array1<char>& stelst, const vt::array1<std::int32_t>& elad,
            std::int32_t mmel, const vt::array1<std::string>& stel, std::string& errmes) {
    vt_callinfo::scope ci("KXHWCT");
    if (nind > 7) {
        errmes = "E-Cannot handle NIND>7. Use KXHWCT2 instead?";
        return termination::error_stop("KXHWCT", errmes, termination::prog_err_id);
    }
    const vt::array1<std::int32_t> stn{stn1, stn2, stn3, stn4, stn5, stn6, stn7};
    const vt::array1<std::int32_t> eln{eln1, eln2, eln3, eln4, eln5, eln6, eln7};
    write_block(txun, csname, "", "", nind, num, setsep, wrlabel, stn, eln, stnm, stelst, elad, mmel, stel, mmnst,
                errmes);
}
