// vteqn0, eqdvlh and eqrcz2: labels of left-hand-side rows and columns and the report of
// empty rows and columns.
#include "linearsolution/lhs_labels.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "manualrefs/vtmanref.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

namespace {

// Turns row and column numbers of the left-hand side into readable labels, and reports rows and
// columns that are empty or hold only zeros. Both label routines walk the model tables from the
// start, counting rows or columns until the wanted number falls inside a block or variable. The
// report works on byte marks, one per row and column, which eqrcz2 sets from the entries and
// eqrcz2_marked takes ready-made from its caller. Both then run the same argument checks and
// sections, and the sections call the label routines. The argument checks must come first, because
// they clear the flags the sections rely on.
constexpr std::size_t label_width = 128;  // room of one label
const vt::array1<std::int32_t> no_ints;
const vt::array1<char> no_chars;
const vt::array1<std::string> no_names;

template <typename T>
const vt::array1<T>& tab(const vt::array1<T>* p, const vt::array1<T>& none) {
    return p ? *p : none;
}

using vt_output::say;

}  // namespace

// Finds the equation block holding row eqnum by adding up block sizes, where a block has as many
// rows as the product of the sizes of its index sets. With block 1 over sets of 3 and 4 elements
// and block 2 without indices, row 13 passes the 12 rows of block 1 and becomes row 1 of block 2.
// Each call walks from the first block.
void vteqn0(std::int32_t eqnum, const lhs_label_tables& t, std::string& chr, std::int32_t& lchar,
            std::string& errmes) {
    vt_callinfo::scope ci("VTEQN0");
    // Without sets, elements and equations together no name can be built, so the plain row number
    // is the label and no error is raised.
    if (!(t.stav && t.stelav && t.eqav)) {
        chr = "number " + std::to_string(eqnum);
        lchar = static_cast<std::int32_t>(chr.size());
        return;
    }
    const auto& eqnind = tab(t.eqnind, no_ints);
    const auto& eqstn = tab(t.eqstn, no_ints);
    const auto& eqstat = tab(t.eqstat, no_chars);
    const auto& ssz = tab(t.ssz, no_ints);
    // before counts the rows of the blocks already passed; argpos counts their entries in eqstn,
    // where the set numbers of all blocks follow one another.
    std::int64_t before = 0, argpos = 0;
    std::int32_t block = 0;
    for (std::int32_t e = 1; e <= t.numeq && e <= eqnind.size(); ++e) {
        const std::int32_t nind = eqnind(e);
        std::int64_t rows = 1;
        bool tables_ok = true;
        for (std::int32_t i = 1; i <= nind; ++i) {
            const std::int64_t p = argpos + i;
            // A position past the end of eqstn yields 0, which the range test below rejects just
            // like a bad set number.
            const std::int32_t s = p <= eqstn.size() ? eqstn(p) : 0;
            if (s < 1 || s > ssz.size()) {
                tables_ok = false;
                break;
            }
            // A negative set size counts as 0. A block over an empty set has no rows and is passed
            // over.
            rows *= std::max<std::int32_t>(ssz(s), 0);
        }
        // Must come before the skip below: a block left out of the count still owns its entries in
        // eqstn, and later blocks would otherwise read the wrong sets.
        argpos += std::max<std::int32_t>(nind, 0);
        // The size of this block is unknown, so no later row can be placed either; leaving with
        // block still 0 leads to the error below.
        if (!tables_ok) break;
        // When the status table is in use, only blocks with status 'c' contribute rows to the
        // matrix.
        if (t.useqst && (e > eqstat.size() || eqstat(e) != 'c')) continue;
        if (before + rows >= eqnum) {
            block = e;
            break;
        }
        before += rows;
    }
    // The test of eqnum is needed as well, since a number below 1 satisfies the comparison in the
    // loop at the first block counted.
    if (block == 0 || eqnum < 1) {
        errmes = "E-EQBLNO problem no 1";
        // error_stop can return, so each stop here is followed by a return of its own.
        termination::error_stop("VTEQN0", errmes, termination::prog_err_id);
        return;
    }
    // Gives the label its full room before vtcta2 fills it; afterwards the string is cut to the
    // length reported in lchar.
    chr.assign(label_width, ' ');
    vtcta2(block, static_cast<std::int32_t>(eqnum - before), t.mmneq, t.numeq, tab(t.eqnam, no_names), eqnind,
           t.deqstn, eqstn, t.mmnst, tab(t.stelst, no_chars), ssz, tab(t.elad, no_ints), t.mmel, t.stel, ",", true,
           chr, lchar, errmes);
    chr.resize(static_cast<std::size_t>(std::max(lchar, 0)));
}

// Finds the variable and component behind column colno. Columns run through the variables in
// order, endcmp(v) of them for each. Say variable 1 has all 3 components endogenous and variable 2
// has 2 of 4, listed in endlst as 2 and 4. Column 5 is then the second column of variable 2, and
// the list gives component 4.
void eqdvlh(std::int32_t colno, const lhs_label_tables& t, std::string& chr, std::int32_t& lchar,
            std::string& errmes) {
    vt_callinfo::scope ci("EQDVLH");
    const auto& ncomp = tab(t.ncomp, no_ints);
    const auto& endcmp = tab(t.endcmp, no_ints);
    const auto& endlst = tab(t.endlst, no_ints);
    std::int64_t count = 0, listpos = 0;
    std::int32_t var = 0, comp = 0;
    for (std::int32_t v = 1; v <= t.nvar && v <= ncomp.size() && v <= endcmp.size(); ++v) {
        const std::int32_t ne = endcmp(v), nc = ncomp(v);
        if (colno > count && colno <= count + ne) {
            const std::int64_t l = colno - count;
            // With every component endogenous the position is the component number itself, and
            // endlst holds nothing for this variable.
            if (ne == nc) {
                comp = static_cast<std::int32_t>(l);
            } else if (listpos + l <= endlst.size()) {
                comp = endlst(listpos + l);
            } else {
                // The list is too short for this column; var stays 0 and the error below is
                // raised.
                break;
            }
            var = v;
            break;
        }
        count += std::max(ne, 0);
        // Only variables that are partly endogenous have entries in endlst, so only they move the
        // list position on.
        if (ne > 0 && ne < nc) listpos += ne;
    }
    if (var == 0) {
        errmes = "E-variable number not found";
        termination::error_stop("EQDVLH", errmes, termination::prog_err_id);
        return;
    }
    // Element names need the variables' set tables too; failing that, the label gives the
    // variable's name and the component number.
    if (t.vcarav && t.stav && t.stelav) {
        chr.assign(label_width, ' ');
        vtcta2(var, comp, t.mmnvar, t.nvar, tab(t.vnam, no_names), tab(t.vcnind, no_ints), t.dvcstn,
               tab(t.vcstn, no_ints), t.mmnst, tab(t.stelst, no_chars), tab(t.ssz, no_ints), tab(t.elad, no_ints),
               t.mmel, t.stel, ",", true, chr, lchar, errmes);
        chr.resize(static_cast<std::size_t>(std::max(lchar, 0)));
        return;
    }
    const auto& vnam = tab(t.vnam, no_names);
    std::string name = var <= vnam.size() ? std::string(vt::trim_right(vnam(var))) : std::string();
    // Keeps the label within its 128 characters: 30 of fixed wording, 80 of name and up to 10
    // digits make 120.
    if (name.size() > 80) name.resize(80);
    chr = "Variable \"" + name + "\", component number " + std::to_string(comp);
    lchar = std::max<std::int32_t>(static_cast<std::int32_t>(vt::len_trim(chr)), 1);
}

namespace {

// One section of the report: its rows or columns, as labels or as compressed ranges.
class section_lines {
public:
    // Keeps references to the tables and the error text, so both must outlive the section.
    section_lines(bool rows, bool labels, const lhs_label_tables& t, std::string& errmes)
        : rows_(rows), labels_(labels), t_(t), errmes_(errmes) {}

    // Labels are printed at once, one to a line. Numbers go through vtlstc, whose state between
    // calls lives in the members below, so each section needs an object of its own.
    void add(std::int32_t k) {
        if (labels_) {
            std::string chr;
            std::int32_t lchar = 0;
            if (rows_) vteqn0(k, t_, chr, lchar, errmes_);
            else eqdvlh(k, t_, chr, lchar, errmes_);
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "   ", vt::trim_right(chr));
        } else {
            vtlstc(0, line_width, line_, true, k, islast_, last_, rngst_, curend_, errmes_);
        }
    }
    // To be called once after the last add; it tells vtlstc that no more numbers follow. With
    // labels there is nothing to finish.
    void flush() {
        if (!labels_) vtlstc(0, line_width, line_, false, 0, islast_, last_, rngst_, curend_, errmes_);
    }

private:
    static constexpr std::int32_t line_width = 78;
    bool rows_;
    bool labels_;
    const lhs_label_tables& t_;
    std::string& errmes_;
    std::string line_ = std::string(line_width, ' ');
    bool islast_ = false;
    std::int32_t last_ = 0, rngst_ = 0, curend_ = 0;
};

void manual_refs(std::string_view text, std::string& errmes) {
    vtmanref::manreftt("vtd3.15.1", text, errmes);
    vtmanref::manreftt("vtd3.15.2", text, errmes);
}

}  // namespace

namespace {

// The checks of eqrcz2's arguments; false when a stop returned. eqs: the type is "eqs".
bool eqrcz2_arguments(std::int32_t totrow, std::int32_t totcol, std::string_view type_in, const lhs_label_tables& t,
                      std::int32_t dmrwpt, std::int32_t dmclpt, bool& eqs, eqrcz2_flags& flags, std::string& errmes) {
    // Trailing blanks in the type are ignored, so a blank-padded "lhs" is accepted.
    const std::string_view type = vt::trim_right(type_in);
    eqs = type == "eqs";
    if (!eqs && type != "lhs") {
        errmes = "E-Unexpected type";
        termination::error_stop("EQRCZ2", errmes, termination::prog_err_id);
        return false;
    }
    // Clears the results of an earlier call. The report also uses these flags to tell whether a
    // heading has been printed, so they must start false.
    flags = eqrcz2_flags{};
    if (t.vcarav && t.mmnvar != t.mmnvr2) {
        errmes = "E-MMNVR2 problem";
        termination::error_stop("EQRCZ2", errmes, termination::prog_err_id);
        return false;
    }
    // Room for two more than the number of rows is required: 100 rows need 102. The sum is formed
    // in 64 bits so that it cannot overflow.
    if (std::int64_t(dmrwpt) < std::int64_t(totrow) + 2) {
        errmes = "DMRWPT too small";
        termination::error_stop("EQRCZ2", errmes, termination::user_err_id);
        return false;
    }
    if (std::int64_t(dmclpt) < std::int64_t(totcol) + 2) {
        errmes = "DMCLPT too small";
        termination::error_stop("EQRCZ2", errmes, termination::user_err_id);
        return false;
    }
    return true;
}

void entry_outside(std::string& errmes) {
    errmes = "E-Entry outside the matrix";
    termination::error_stop("EQRCZ2", errmes, termination::prog_err_id);
}

// The four sections of the report from the marks.
// The positions 1..n whose byte in v is 0, in order, to f.
template <typename F>
void each_unmarked(const std::vector<std::uint8_t>& v, std::int32_t n, F f) {
    const std::uint8_t* p = v.data();
    // v must hold n + 1 bytes, as position 0 is not used; a negative n gives an empty range.
    const std::uint8_t* end = p + std::max(n, 0) + 1;
    for (const std::uint8_t* q = p + 1; q < end; ++q) {
        // memchr jumps straight to the next 0 byte, and the loop's own step then moves past it.
        // For n = 4 and marks 1, 0, 1, 0, f gets 2 and then 4.
        q = static_cast<const std::uint8_t*>(std::memchr(q, 0, static_cast<std::size_t>(end - q)));
        if (q == nullptr) return;
        f(static_cast<std::int32_t>(q - p));
    }
}

// Either mark, per position: y itself where it marks every position 1..n (as in a matrix without
// empty rows or columns, which then costs no copy), else their union in v.
const std::vector<std::uint8_t>& either(const std::vector<std::uint8_t>& x, const std::vector<std::uint8_t>& y,
                                        std::int32_t n, std::vector<std::uint8_t>& v) {
    // If y already marks every position, the union would too. The result refers to y or v, so both
    // must live as long as it is used.
    if (n <= 0 || std::memchr(y.data() + 1, 0, static_cast<std::size_t>(n)) == nullptr) return y;
    const std::size_t size = static_cast<std::size_t>(n) + 1;
    v.resize(size);
    const std::uint8_t *px = x.data(), *py = y.data();
    std::uint8_t* pv = v.data();
    for (std::size_t i = 0; i < size; ++i) pv[i] = px[i] | py[i];
    return v;
}

// Prints a section's heading when its first row or column turns up, and its closing advice only if
// there was one. The flag set with the heading serves both purposes and is also the result handed
// to the caller.
void eqrcz2_report(bool eqs, std::int32_t totrow, std::int32_t totcol, const eqrcz2_marks& m,
                   const lhs_label_tables& t, eqrcz2_flags& flags, std::string& errmes) {
    // Declared here because the references below may point into them.
    std::vector<std::uint8_t> row_union, col_union;
    const std::vector<std::uint8_t>& row_any = either(m.row_entry, m.row_nonzero, totrow, row_union);
    const std::vector<std::uint8_t>& col_any = either(m.col_entry, m.col_nonzero, totcol, col_union);
    // These are the tables vteqn0 needs for names; without them rows are listed as number ranges
    // and the closing text points to a map.
    const bool labels = t.eqav && t.stav && t.stelav;
    const std::string_view usingline =
        eqs ? "   using this Equations file since any LHS Matrix will be" : "   using this closure since the LHS Matrix is";

    // Rows with no entries.
    {
        section_lines sec(true, labels, t, errmes);
        each_unmarked(row_any, totrow, [&](std::int32_t i) {
            if (!flags.rowne) {
                say("\\\\n %% SERIOUS PROBLEM.");
                say(eqs ? "  Each of the following equations has no coefficients shown:"
                        : "  The endogenous part of each of the following equations has \\\\n   no coefficients shown:");
                flags.rowne = true;
            }
            sec.add(i);
        });
        sec.flush();
        if (flags.rowne) {
            say("  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION");
            say(usingline);
            say("   structurally singular.");
            manual_refs("[see sections 15.1 and 15.2 of VTD-3]", errmes);
            if (!labels) {
                say("\\\\n  Look at a map of the equations (use the program TOLVA");
                say("   to produce such a map) to see which equations in");
                say("   your KELDO Input file these numbers correspond to.");
                if (!eqs) {
                    say("   (Equation numbers in that map are the same as");
                    say("    equation or row numbers in the LHS Matrix.)");
                }
            }
        }
    }
    // Rows whose entries are all zero (empty rows included).
    {
        section_lines sec(true, labels, t, errmes);
        // Looks at the nonzero marks alone. A row without entries is thus listed in both row
        // sections and sets both flags, while a row whose one entry is 0.0 appears only here.
        each_unmarked(m.row_nonzero, totrow, [&](std::int32_t i) {
            if (!flags.rowaez) {
                say("\\\\n %% SERIOUS PROBLEM.");
                say(eqs ? "  In each of the following equations, the"
                        : "  In the endogenous part of each of the following equations, the");
                say("   only coefficients shown are zero.");
                flags.rowaez = true;
            }
            sec.add(i);
        });
        sec.flush();
        if (flags.rowaez) {
            say("  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION");
            say(usingline);
            say("   numerically singular and may be structurally singular.");
            manual_refs("[see sections 15.1 and 15.2 of VTD-3]", errmes);
            if (!labels) {
                say("\\\\n  Look at a map of the equations (use the program TOLVA\\\\n   to produce such a map) to see which "
                    "equations in\\\\n   your KELDO Input file these numbers correspond to.");
                if (!eqs)
                    say("   (Equation numbers in that map are the same as\\\\n    equation or row numbers in the LHS "
                        "Matrix.)");
            }
        }
    }
    // Columns: numbers for the whole equation matrix, labels for the left-hand side.
    const bool collabels = !eqs;
    const std::string_view varmap =
        "\\\\n  Look at a map of the variables (use the program TOLVA\\\\n   to produce such a map) to see which "
        "components of\\\\n   which variables these numbers correspond to.";
    {
        section_lines sec(false, collabels, t, errmes);
        each_unmarked(col_any, totcol, [&](std::int32_t j) {
            if (!flags.colne) {
                // In the whole matrix an empty column only restricts which components can be
                // endogenous, so it is reported as information; in the left-hand side it makes the
                // matrix singular.
                if (eqs) {
                    say("\\\\n FOR INFORMATION ONLY");
                    say("  Each of the following columns has no coefficients shown.");
                } else {
                    say("\\\\n %% SERIOUS PROBLEM.");
                    say("  Each of the following columns in the LHS Matrix has no \\\\n   coefficients shown.");
                }
                flags.colne = true;
            }
            sec.add(j);
        });
        sec.flush();
        if (flags.colne) {
            if (!eqs) {
                say("  This means the LHS Matrix is structurally singular.");
                manual_refs("[See sections 15.1 and 15.2 of VTD-3]", errmes);
            } else {
                say("  In a simulation, the corresponding components of the\\\\n   relevant variables must be made "
                    "EXOGENOUS.");
                say(varmap);
            }
        }
    }
    {
        section_lines sec(false, collabels, t, errmes);
        // As with rows, columns without any entry are listed here again.
        each_unmarked(m.col_nonzero, totcol, [&](std::int32_t j) {
            if (!flags.colaez) {
                say(eqs ? "\\\\n FOR INFORMATION ONLY" : "\\\\n %% SERIOUS PROBLEM.");
                say(eqs ? "  In each of the following columns,\\\\n   the only coefficients shown are zero."
                        : "  In each of the following columns on the LHS,\\\\n   the only coefficients shown are zero.");
                flags.colaez = true;
            }
            sec.add(j);
        });
        sec.flush();
        if (flags.colaez) {
            if (!eqs) {
                say("  This means the LHS Matrix is numerically singular, and may be structurally singular.");
                manual_refs("[see sections 15.1 and 15.2 of VTD-3]", errmes);
            } else {
                say("  In a simulation, the corresponding components of the\\\\n   relevant variables must be made "
                    "EXOGENOUS.");
                say(varmap);
            }
        }
    }
}

}  // namespace

// One byte more than the count lets the 1-based numbers index directly. Earlier marks are dropped,
// and a negative count is taken as 0.
void eqrcz2_marks::reset(std::int32_t totrow, std::int32_t totcol) {
    const auto rows = static_cast<std::size_t>(std::max(totrow, 0)) + 1;
    const auto cols = static_cast<std::size_t>(std::max(totcol, 0)) + 1;
    row_entry.assign(rows, 0);
    row_nonzero.assign(rows, 0);
    col_entry.assign(cols, 0);
    col_nonzero.assign(cols, 0);
    outside = false;
}

// Marks the entries in a single pass and then reports from the marks. The three entry arrays are
// read from position 0, though the row and column numbers in them start at 1.
void eqrcz2(std::int32_t totrow, std::int32_t totcol, std::string_view type, std::int64_t eqnz,
            const float* eqcoef, const std::int32_t* eqrow, const std::int32_t* eqcol, const lhs_label_tables& t,
            std::int32_t dmrwpt, std::int32_t dmclpt, eqrcz2_flags& flags, std::string& errmes) {
    vt_callinfo::scope ci("EQRCZ2");
    bool eqs = false;
    if (!eqrcz2_arguments(totrow, totcol, type, t, dmrwpt, dmclpt, eqs, flags, errmes)) return;
    eqrcz2_marks m;
    m.reset(totrow, totcol);
    const auto nrow = static_cast<std::uint32_t>(std::max(totrow, 0));
    const auto ncol = static_cast<std::uint32_t>(std::max(totcol, 0));
    std::uint8_t *re = m.row_entry.data(), *rn = m.row_nonzero.data();
    std::uint8_t *ce = m.col_entry.data(), *cn = m.col_nonzero.data();
    for (std::int64_t k = 0; k < eqnz; ++k) {
        const std::int32_t i = eqrow[k], j = eqcol[k];
        // One unsigned comparison covers both ends of the range: 0 wraps round to the largest
        // value and negative numbers also become large. With 5 rows, 5 gives 4 and passes, while 6
        // gives 5 and is refused. It must precede the marking, which indexes with these numbers.
        if (static_cast<std::uint32_t>(i) - 1u >= nrow || static_cast<std::uint32_t>(j) - 1u >= ncol)
            return entry_outside(errmes);
        // A NaN counts as not zero.
        if (eqcoef[k] != 0.0f) {
            rn[i] = 1;
            cn[j] = 1;
        } else {
            // Only zero entries set the entry mark, so whether a row has entries at all is known
            // only from both marks together.
            re[i] = 1;
            ce[j] = 1;
        }
    }
    eqrcz2_report(eqs, totrow, totcol, m, t, flags, errmes);
}

// The caller should have sized the marks with reset for the same totrow and totcol, and set
// outside for any entry it could not place.
void eqrcz2_marked(std::int32_t totrow, std::int32_t totcol, std::string_view type, const eqrcz2_marks& marks,
                   const lhs_label_tables& t, std::int32_t dmrwpt, std::int32_t dmclpt, eqrcz2_flags& flags,
                   std::string& errmes) {
    vt_callinfo::scope ci("EQRCZ2");
    bool eqs = false;
    if (!eqrcz2_arguments(totrow, totcol, type, t, dmrwpt, dmclpt, eqs, flags, errmes)) return;
    const auto rows = static_cast<std::size_t>(std::max(totrow, 0)) + 1;
    const auto cols = static_cast<std::size_t>(std::max(totcol, 0)) + 1;
    // The report scans the marks up to the last row and column, so shorter vectors would be read
    // past their end; longer ones are accepted.
    if (marks.outside || marks.row_entry.size() < rows || marks.row_nonzero.size() < rows ||
        marks.col_entry.size() < cols || marks.col_nonzero.size() < cols)
        return entry_outside(errmes);
    eqrcz2_report(eqs, totrow, totcol, marks, t, flags, errmes);
}
