// Control characters (codes below 32 and 127) in input lines, and replacing one character by
// another in a text.
#include "runtime/vt_control_chars.hpp"

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"

namespace {
bool is_control(char c) {
    // Without the cast, a byte such as 0xE9 would be negative where char is signed and would pass
    // the test for codes below 32.
    const auto code = static_cast<unsigned char>(c);
    return code < 32 || code == 127;
}
}  // namespace

void vtrmcc2(std::string_view instr, std::string_view spstr, std::string_view igstr, char repchar,
             bool makeoutputstring, std::string& outstr, bool& anycc, std::int32_t& fstpos, std::int32_t& numcc,
             std::string&) {
    // With makeoutputstring false the text is only scanned: outstr is neither checked nor changed,
    // and repchar has no visible effect.
    vt_callinfo::scope ci("VTRMCC2");
    anycc = false;
    fstpos = 0;
    numcc = 0;
    if (makeoutputstring) {
        // Blanking the whole field first leaves blanks behind the copied text when outstr is
        // longer than instr.
        outstr.assign(outstr.size(), ' ');
        if (outstr.size() < instr.size())
            termination::error_stop("VTRMCC2", "E-OUTSTR not long enough", termination::prog_err_id);
    }
    for (std::size_t i = 0; i < instr.size(); ++i) {
        const char c = instr[i];
        char out = c;
        // This test comes first, so a control character listed in spstr becomes a blank without
        // being counted, even if igstr lists it too.
        if (spstr.find(c) != std::string_view::npos) {
            out = ' ';
        } else if (is_control(c) && igstr.find(c) == std::string_view::npos) {
            out = repchar;
            if (++numcc == 1) {
                anycc = true;
                // Positions count from 1, so a control character in third place gives 3, and 0 is
                // left to mean that none was found.
                fstpos = static_cast<std::int32_t>(i + 1);
            }
        }
        if (makeoutputstring) outstr[i] = out;
    }
}

void vtrmcc(std::string_view instr, std::string_view spstr, std::string_view igstr, std::string& outstr, bool& anycc,
            std::int32_t& fstpos, std::string& errmes) {
    // The caller must size outstr beforehand here too; an empty outstr with a non-empty instr
    // stops the run.
    vt_callinfo::scope ci("VTRMCC");
    std::int32_t numcc = 0;
    vtrmcc2(instr, spstr, igstr, ' ', true, outstr, anycc, fstpos, numcc, errmes);
}

void vtrcst(std::string& chstring, std::string_view inchar, std::string_view outchar, std::string&) {
    vt_callinfo::scope ci("VTRCST");
    if (inchar.size() != 1 || outchar.size() != 1)
        termination::error_stop("VTRCST", "E-Expect InChar and OutChar to be single characters",
                                termination::user_err_id);
    // Trailing blanks lie outside the loop, so replacing ' ' by '_' turns "a b  " into "a_b  ".
    const std::size_t n = vt::len_trim(chstring);
    for (std::size_t i = 0; i < n; ++i)
        if (chstring[i] == inchar[0]) chstring[i] = outchar[0];
}
