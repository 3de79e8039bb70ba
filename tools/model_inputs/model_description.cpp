// What the model compiler writes for norvak1 and norvak3: the sections of the statement file
// and the headers of the table file, sized by the options and damaged by the chosen variant.
#include <algorithm>
#include <cstring>

#include "files/creation_info.hpp"
#include "headerarray/file_metadata.hpp"
#include "aux_table_builder.hpp"
#include "model_inputs.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace model_inputs {

namespace {

namespace mi = model_identity;

// The stamp of an earlier run of the model compiler (variants stale-stamp and ax-mismatch).
constexpr std::string_view earlier_stamp = "at 09:14:05 on 27-SEP-2018";
constexpr std::int32_t model_compiler_version = 41000;
constexpr std::string_view model_directory = "/models/norvak/";

// Sets, coefficients and indices of the model.
constexpr std::array<std::string_view, 3> set_names{"ROW", "COL", "ENTRY"};
constexpr std::array<std::string_view, 3> set_labels{"Rows of the result", "Columns of the result",
                                                     "Entries summed into the cells of the result"};
constexpr std::array<std::string_view, 3> element_stems{"r", "c", "e"};
constexpr std::array<std::string_view, 3> long_element_stems{"Row ", "Column ", "Entry "};
// A coefficient's number is its position plus one: MAP1 is 1, WGT2 is 4. statements(), the formula
// records and lists such as FMLC use these numbers as literals, so reordering the names means
// changing those too.
constexpr std::array<std::string_view, 4> coefficient_names{"MAP1", "MAP2", "C3", "WGT2"};
constexpr std::array<std::string_view, 4> coefficient_labels{"Row of each entry", "Column of each entry",
                                                             "Value of each entry",
                                                             "Sum of the values of the entries in each cell"};
constexpr std::array<std::string_view, 3> index_names{"j", "i", "k"};
// One-based place of k in index_names; FMLM holds it as 1000 + 3 = 1003.
constexpr std::int32_t loop_index = 3;  // k
constexpr std::int32_t loop_set = 3;

// The position in the list plus one is the statement number used in the LOOP records. The common
// part has 13 entries; the whole list has 15 without a LOOP and 17 with one.
std::vector<statement> statements(const mi::model_program& m) {
    std::vector<statement> s{{"fl", 1, 2, {}},
                             {"fl", 2, 3, {}},
                             {"st", 1, 5, {}},
                             {"st", 2, 6, {}},
                             {"st", 3, 7, {}},
                             {"cs", 1, 8, {}},
                             {"rd", 1, 9, {1}},
                             {"cs", 2, 10, {}},
                             {"rd", 2, 11, {2}},
                             {"cs", 3, 12, {}},
                             {"rd", 3, 13, {3}},
                             {"cs", 4, 14, {}},
                             {"fm", 1, mi::zero_formula_line, {4}}};
    if (m.has_loop) {
        s.push_back({"lp", 1, m.sum_formula_line - 1, {}});
        s.push_back({"fm", 2, m.sum_formula_line, {4, 1, 2, 3}});
        s.push_back({"lp", 2, m.sum_formula_line + 1, {}});
        s.push_back({"wr", 1, m.sum_formula_line + 3, {4}});
    } else {
        // The write is two lines after the formula, not three, as no closing LOOP line lies
        // between.
        s.push_back({"fm", 2, m.sum_formula_line, {4, 1, 2, 3}});
        s.push_back({"wr", 1, m.sum_formula_line + 2, {4}});
    }
    return s;
}

// The stored expressions of the formulas as the model compiler writes them: token records of
// four characters, a type letter and three payload characters. Integers (coefficients C,
// indices I, sets S, set mappings m) are written as left-justified digits; operators of up to
// three characters as O and the operator, the long ones as X and their three-letter code; real
// constants as R, the text and NUL characters.
class token_writer {
  public:
    token_writer& number(char letter, std::int32_t value) {
        std::string r(1, letter);
        r += std::to_string(value);
        records_.push_back(vt::pad(r, 4).substr(0, 4));
        return *this;
    }
    // ":=" gives "O:= " and "ALL" gives "OALL"; "EALL" is cut to "XEAL" and "ESUM" to "XESU". Two
    // long operators must therefore differ within their first three letters.
    token_writer& op(std::string_view o) {
        const bool long_op = o.size() > 3;
        std::string r(1, long_op ? 'X' : 'O');
        r += long_op ? std::string(o.substr(0, 3)) : std::string(o);
        records_.push_back(vt::pad(r, 4));
        return *this;
    }
    // Filled up with NUL, where the other records take blanks: "0" gives R, 0 and two NULs.
    token_writer& constant(std::string_view text) {  // at most 3 characters
        std::string r(1, 'R');
        r += text;
        r.resize(4, '\0');
        records_.push_back(r);
        return *this;
    }
    // Refers into the writer; the formula functions return by value, so the list is copied before
    // their local writer goes away.
    const std::vector<std::string>& records() const { return records_; }

  private:
    std::vector<std::string> records_;
};

// Formula 1: (ALL,j,ROW) (ALL,i,COL) WGT2(j,i) = 0.
std::vector<std::string> zero_formula_records() {
    token_writer t;
    t.op("BFM").op("ALL").number('I', 1).number('S', 1).op("ALL").number('I', 2).number('S', 2);
    t.number('C', 4).number('I', 1).number('I', 2).op(":=").constant("0");
    return t.op("EALL").op("EALL").op("EFM").records();
}

// Formula 2. With the LOOP over k: WGT2(MAP1(k),MAP2(k)) = WGT2(MAP1(k),MAP2(k)) + C3(k);
// without it: (ALL,j,ROW) (ALL,i,COL) WGT2(j,i) = SUM(k,ENTRY: MAP1(k) EQ j AND MAP2(k) EQ i, C3(k)).
std::vector<std::string> sum_formula_records(bool has_loop) {
    token_writer t;
    t.op("BFM");
    if (has_loop) {
        // A mapped argument takes two records, the mapping and then its index, so MAP1(k) is m1,
        // I3. Both sides of the assignment name the same cell, because each turn of the LOOP adds
        // one entry to what formula 1 set to zero.
        auto wgt2 = [&] { t.number('C', 4).number('m', 1).number('I', 3).number('m', 2).number('I', 3); };
        wgt2();
        t.op(":=");
        wgt2();
        t.op("R+").number('C', 3).number('I', 3);
        return t.op("EFM").records();
    }
    t.op("ALL").number('I', 1).number('S', 1).op("ALL").number('I', 2).number('S', 2);
    t.number('C', 4).number('I', 1).number('I', 2).op(":=");
    // The summation index and set come first, then the condition between BCOND and ECOND, then the
    // summand before ESUM.
    t.op("RSUM").number('I', 3).number('S', 3).op("BCOND");
    t.number('C', 1).number('I', 3).op("EQ").number('I', 1).op("AND").number('C', 2).number('I', 3).op("EQ").number('I', 2);
    t.op("ECOND").number('C', 3).number('I', 3).op("ESUM");
    return t.op("EALL").op("EALL").op("EFM").records();
}

std::int32_t count(std::size_t n) {
    return static_cast<std::int32_t>(n);
}

// Element names of the fixed sets, end to end: short names of 12 and long names of 40.
void element_names(const options& o, aux_header& stel, aux_header& lstl) {
    // A set without fixed names counts as zero and leaves no gap. ELAD in describe_model and the
    // offset in write_data_file assume this layout, so the three must change together.
    const std::array<std::int32_t, 3> sizes{!o.rows_from_file ? o.n1 : 0, o.n2, o.set3_names ? o.n3 : 0};
    std::int64_t total = 0;
    for (std::int32_t n : sizes) total += n;
    stel.chars.assign(static_cast<std::size_t>(total) * 12, ' ');
    lstl.chars.assign(static_cast<std::size_t>(total) * 40, ' ');
    std::size_t at = 0;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        // at runs on across the sets: with sizes 4, 3 and 5, set 2 takes slots 4 to 6 and set 3
        // slots 7 to 11, counted from zero.
        for (std::int32_t e = 1; e <= sizes[s]; ++e, ++at) {
            const std::string number = std::to_string(e);
            const std::string shrt = std::string(element_stems[s]) + number;
            const std::string lng = std::string(long_element_stems[s]) + number;
            // Copies over blanks, which stay as padding. One letter and at most ten digits fill 11
            // of the 12 characters; "Column " with ten digits fills 17 of the 40.
            std::memcpy(stel.chars.data() + at * 12, shrt.data(), shrt.size());
            std::memcpy(lstl.chars.data() + at * 40, lng.data(), lng.size());
        }
    }
    stel.rows = lstl.rows = total;
}

// Strings lie row after row, so a blank row can be appended at the end. Integers lie column after
// column and are rebuilt: 2 rows and 2 columns holding 1 2 3 4 become 1 2 0 3 4 0.
void add_one_row(aux_header& h) {
    if (h.kind == 'c') {
        h.chars.append(static_cast<std::size_t>(h.strlen), ' ');
    } else {
        // a zero row at the end of every column
        std::vector<std::int32_t> v;
        v.reserve(h.ints.size() + static_cast<std::size_t>(h.cols));
        for (std::int32_t c = 0; c < h.cols; ++c) {
            auto from = h.ints.begin() + c * h.rows;
            v.insert(v.end(), from, from + h.rows);
            v.push_back(0);
        }
        h.ints = std::move(v);
    }
    // Raised last, since the column offsets above need the old count.
    ++h.rows;
}

std::int32_t library_release() {
    std::string releas, errmes;
    relinf(releas, errmes);
    return vtruni::value(14);
}

}  // namespace

// The first header of that name, or nullptr if there is none. The pointer refers into axt and
// holds until axt changes. write_data_file dereferences the result directly, so its description
// must contain CSLB, CSNM, STNM and STEL.
const aux_header* model_description::header(std::string_view name) const {
    for (const aux_header& h : axt)
        if (h.name == name) return &h;
    return nullptr;
}

// The statement list comes first because the counts and the LOOP records are drawn from it.
// Variants such as xsvn61 change a value where it is set; missing-header and header-size work on
// the finished table. o.model must not be null.
model_description describe_model(const options& o) {
    const mi::model_program& m = *o.model;
    const std::vector<statement> st = statements(m);
    const std::int32_t numig = count(st.size());
    std::int32_t tcsrig = 0;
    // Three reads with one coefficient each, one for formula 1, four for formula 2 and one for the
    // write make 9, with or without a LOOP.
    for (const statement& s : st) tcsrig += count(s.coefficients.size());
    // These must agree with the kinds listed by statements(). ncsn is the number of arguments of
    // all coefficients, 1 + 1 + 1 + 2, and so the length of CSTN.
    const std::int32_t nfm = 2, ncs = 4, nst = 3, nfl = 2, nrd = 3, nwr = 1, ncsn = 5;
    const std::int32_t numin = count(index_names.size());
    // LOOP records in statement order: the first begins the one loop, the second ends it
    std::vector<loop_record> loops;
    // Statement numbers start at one: a model with a LOOP gets 14 with 'b' and 16 with 'e',
    // another gets an empty list.
    for (std::size_t g = 0; g < st.size(); ++g)
        if (st[g].kind == "lp") loops.push_back({count(g + 1), loops.empty() ? 'b' : 'e'});

    std::string axs_stamp(m.stamp), axt_stamp(m.stamp);
    // Moves both stamps, so the two files agree with each other but not with m.stamp. The next
    // line moves only the table's, so the files disagree.
    if (o.variant == "stale-stamp") axs_stamp = axt_stamp = std::string(earlier_stamp);
    if (o.variant == "ax-mismatch") axt_stamp = std::string(earlier_stamp);

    model_description d;

    // ---- the statement file
    statement_file& a = d.axs;
    a.version = o.variant == "xsvn61" ? axs_version - 1 : axs_version;
    // statement_records then stops after benf1, and the fields set below do not reach the file.
    a.cut_after_benf1 = o.variant == "axs-cut";
    a.benf2 = {numig, tcsrig, 0};
    a.numin = numin;
    a.numfm = nfm;
    a.qren = {20, 20, 20, 200, 200, 50, 50, 10, 1};
    a.flags[pgdowr] = true;
    a.flags[allexs] = true;
    a.counts[numcs] = ncs;
    a.counts[numfl] = nfl;
    a.counts[numst] = nst;
    a.counts[numrd] = nrd;
    a.counts[numwr] = nwr;
    a.counts[ncsstn] = ncsn;
    a.bpnf3 = {0, 0, nwr, 0, 0};
    a.inffil = std::string(model_directory) + std::string(m.base_name) + ".inf";
    a.datexs = axs_stamp;
    a.loops = loops;

    // ---- the table file
    table_builder t(d.axt);
    aux_header xxpr;
    xxpr.name = "XXPR";
    xxpr.rows = 2;
    xxpr.ints = {model_compiler_version, library_release() + (o.variant == "release" ? 1 : 0)};
    xxpr.long_name = std::string(file_metadata::xxpr_long_name);
    // For a library_written header write_table_file passes on ints[0] alone. The second integer,
    // raised by one for this variant, reaches the file because the header is then written as plain
    // integers.
    xxpr.library_written = o.variant != "release";
    t.packed(xxpr);
    t.strings("DTXT", 40, {axt_stamp}, "Date and time the auxiliary files were written");
    t.strings("TSFN", 256, {std::string(model_directory) + std::string(m.base_name) + ".kdl", ""},
              "Model file and Stored-input file of the model compiler");
    t.strings("90CD", 1, {"y"}, "Auxiliary files for the current style of generated program");
    t.ints("COPR", 1, {o.variant == "double-ranges" ? 8 : 4}, "Bytes of each coefficient value");
    // The declared ranges end to end, each ended by ";"; a coefficient's entry is the position of
    // its first letter.
    std::string range_letters;
    std::vector<std::int32_t> range_at(4, 0);
    if (declared_ranges(o)) {
        const std::array<std::string_view, 4> ranges{"GE1", "", "GE-100,LE100", "GT-1000000"};
        for (std::size_t c = 0; c < ranges.size(); ++c) {
            if (ranges[c].empty()) continue;
            // Taken before the letters are added. MAP1's "GE1;" starts at 1, the 13 letters of C3
            // at 5 and the 11 of WGT2 at 18, so range_at is 1, 0, 5, 18 and TPCR is 28; 0 means no
            // range.
            range_at[c] = count(range_letters.size()) + 1;
            range_letters += std::string(ranges[c]) + ";";
        }
    }
    t.ints("TPCR", 1, {count(range_letters.size())}, "Number of range restriction letters");
    t.ints("PGCN", 1, {0}, "Number of updates");
    t.ints("NOMF", 1, {0}, "Number of set mappings in the mapping table");
    t.strings("CITS", 1, {"n"}, "Conditional sums converted");
    t.strings("SVFM", 1, {o.svfm ? "y" : "n"}, "Interpreter stacks needed");
    t.ints("MXDP", 1, {2}, "Largest number of dimensions of a coefficient");

    // instruction groups
    statement_headers(t, st);

    // formulas; norvak3's summing formula has two arguments mapped from the LOOP index k
    std::vector<std::int32_t> fmlm;
    if (m.has_loop) {
        // Formula 1 has no record. Formula 2 has two integers, then six for each mapped argument:
        // 0 4, 1 1 0 1003 0 3, 1 2 0 1003 0 3. That is 14, so FSLM is 0 and 14; without a LOOP it
        // is 0 and 0.
        fmlm = {0, 4};
        for (std::int32_t map : {1, 2}) fmlm.insert(fmlm.end(), {1, map, 0, 1000 + loop_index, 0, loop_set});
    }
    t.repeated("FMHR", 1, 2, "n", "RAS formulas");
    t.ints("FSLM", 1, {0, count(fmlm.size())}, "Entries of each formula's left-hand-side mapping record");
    t.ints("FMLM", 1, fmlm, "Left-hand-side mapping records of the formulas");
    t.repeated("FMIN", 1, 2, "n", "Initial formulas");
    t.ints("FMLC", 1, {4, 4}, "Coefficient on the left of each formula");
    t.repeated("FMTP", 1, 2, "u", "Formula origins");
    t.repeated("FMRA", 1, 2, "n", "Formulas that draw random numbers");
    t.strings("FM1", 4, zero_formula_records(), "Stored expression of formula 1");
    t.strings("FM2", 4, sum_formula_records(m.has_loop), "Stored expression of formula 2");

    // loops
    const std::size_t nloop = loops.size();
    std::vector<std::int32_t> lpig, lpmi;
    std::vector<std::string> lpbe;
    for (const loop_record& l : loops) {
        lpig.push_back(l.igno);
        // The begin record points to the end and the end record to the begin, giving 16 and 14.
        // front and back are enough as long as there is one loop; with none this body is not
        // entered.
        lpmi.push_back(l.begin_end == 'b' ? loops.back().igno : loops.front().igno);
        lpbe.emplace_back(1, l.begin_end);
    }
    t.ints("NMLP", 1, {count(nloop)}, "Number of LOOP records");
    t.ints("LPIG", 1, lpig, "Statement of each LOOP record");
    // Parentheses give nloop copies of the index; braces would give a list of the two numbers.
    t.ints("LPIN", 1, std::vector<std::int32_t>(nloop, loop_index), "Index of each LOOP");
    t.ints("LPSN", 1, std::vector<std::int32_t>(nloop, loop_set), "Set of each LOOP");
    t.ints("LPMI", 1, lpmi, "Statement at the other end of each LOOP");
    t.strings("LPBE", 1, lpbe, "Begin or end of each LOOP record");
    t.repeated("LPNM", 32, nloop, mi::loop_name, "Name of each LOOP");
    t.ints("LPLV", 1, std::vector<std::int32_t>(nloop, 1), "Nesting level of each LOOP");

    t.strings("INNM", 12, {index_names.begin(), index_names.end()}, "Index names");

    // coefficients
    t.strings("CSNM", 12, {coefficient_names.begin(), coefficient_names.end()}, "Coefficient names");
    t.ints("CNIN", 1, {1, 1, 1, 2}, "Number of arguments of each coefficient");
    // Split by CNIN: one entry each for MAP1, MAP2 and C3, all over set 3, then sets 1 and 2 for
    // WGT2.
    t.ints("CSTN", 1, {3, 3, 3, 1, 2}, "Argument sets of the coefficients");
    t.repeated("CSOW", 1, ncs, "n", "Coefficients not kept in memory");
    t.repeated("CSSM", 1, ncs, "y", "Coefficients counted in memory");
    t.strings("CSTP", 1, {"i", "i", "r", "r"}, "Coefficient value kinds");
    t.repeated("CSAS", 1, ncs, "a", "Assignment status of each coefficient");
    t.repeated("CSVT", 1, ncs, "u", "Value, price or quantity class of each coefficient");
    t.ints("CSCL", 1, {0, 0, 0, 0}, "String length of each coefficient");
    t.repeated("CSNU", 1, ncs, "n", "Coefficients needed by updates");
    // Read with CSMC: MAP1 goes from set 3 to set 1 and MAP2 from set 3 to set 2; the zeros stand
    // for C3 and WGT2, which are no mappings.
    t.ints("CSMD", 1, {3, 3, 0, 0}, "Domain set of each set mapping");
    t.ints("CSMC", 1, {1, 2, 0, 0}, "Codomain set of each set mapping");
    t.repeated("CSIU", 1, ncs, "n", "Coefficients with an update formula");
    t.ints("CSDI", 1, {0, 0, 0, 0}, "Further integer of each coefficient");
    t.strings("CSLB", 80, {coefficient_labels.begin(), coefficient_labels.end()}, "Coefficient labels");
    t.ints("CSRP", 1, range_at, "Range restrictions of each coefficient");
    std::vector<std::string> letters;
    for (char c : range_letters) letters.emplace_back(1, c);
    t.strings("CSRT", 1, letters, "Range restriction letters");
    t.ints("NUCS", 1, {ncs}, "Coefficients kept on coefficient-value files");
    t.repeated("CSPI", 1, ncs, "n", "Post-simulation coefficients");
    t.strings("CSMT", 2, {"? ", "? ", "", ""}, "Kind of each set mapping");

    // sets; the elements of set 3 are not named when the option says so, and set 1 reads its
    // names from the data file (file 1), its size then being the number of names found there
    const bool rows_read = o.rows_from_file;
    const std::int32_t fixed1 = rows_read ? 0 : o.n1;
    const std::vector<std::int32_t> sizes{o.n1, o.n2, o.n3};
    // elad-overlap: set 2 starts at set 1's last fixed name
    const std::int32_t start2 = o.variant == "elad-overlap" && fixed1 > 0 ? fixed1 : 1 + fixed1;
    // One-based, with 0 for a set that has no fixed names. If set 3 is named, n1 = 4 and n2 = 3
    // give 1, 5, 8; with set 1 read from the data file they give 0, 1, 4.
    const std::vector<std::int32_t> elad{rows_read ? 0 : 1, start2, o.set3_names ? 1 + fixed1 + o.n2 : 0};
    t.strings("STNM", 12, {set_names.begin(), set_names.end()}, "Set names");
    t.ints("SZUB", 1, sizes, "Set sizes");
    t.ints("ELAD", 1, elad, "First element of each set among the fixed element names");
    t.strings("STLB", 80, {set_labels.begin(), set_labels.end()}, "Set labels");
    t.strings("STEH", 4, {rows_read ? std::string(element_names_header) : "", "", ""},
              "Header of each set's element names");
    t.ints("STEF", 1, {rows_read ? 1 : 0, 0, 0}, "File of each set's element names");
    t.strings("ELST", 1, {rows_read ? "r" : "f", "f", o.set3_names ? "f" : "u"}, "Element status of each set");
    t.repeated("STTP", 1, nst, "n", "Intertemporal sets");
    for (std::string_view h : {"STIS", "STIE", "STSI", "STEI"})
        t.ints(h, 1, {0, 0, 0}, "Intertemporal start, end and set operands");
    t.repeated("STTM", 6, nst, "", "Intertemporal element stems");
    t.ints("STZC", 1, {0, 0, 0}, "Coefficient giving each set's size");
    t.strings("STZS", 1, {rows_read ? "e" : "f", "f", "f"}, "How each set's size is known");
    t.repeated("STPS", 1, nst, "n", "Post-simulation sets");
    t.ints("NTSE", 1, {0, 0, 0}, "NTermsSetExp");
    t.ints("SXPA", 1, {}, "SetExpArray");
    t.ints("NSSG", 1, {0, 0, 0}, "NumSetSingleton");
    t.strings("SSGA", 12, {}, "SetSingletonArray");

    // subsets: none
    no_subsets(t);

    // files
    t.repeated("FLSM", 1, nfl, "y", "Files taking part in the run");
    t.strings("FLTP", 3, {"old", "new"}, "File qualifiers");
    t.repeated("FLST", 1, nfl, "n", "Files whose actual name the model gives");
    t.repeated("FLFM", 1, nfl, text_data(o) ? "t" : "h", "File forms");
    t.strings("FLLN", 20, {std::string(mi::input_logical_name), std::string(mi::output_logical_name)},
              "Logical file names");
    t.repeated("FLAN", 40, nfl, "", "Actual file names given by the model");
    // a new text file written in no stated order is written row by row
    if (text_data(o)) t.strings("FLTO", 3, {"", "row"}, "Text output order of each file");
    else t.repeated("FLTO", 3, nfl, "", "Text output order of each file");
    t.repeated("FLSP", 1, nfl, "", "Spreadsheet separator of each file");
    t.repeated("FLUS", 1, nfl + 1, "n", "Files whose data are updated");

    // reads
    t.ints("RDFN", 1, {1, 1, 1}, "File of each READ");
    t.ints("RDAG", 7, descriptor_rows({{3, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0}}),
           "Argument sets of each READ");
    t.ints("RDEI", 7, std::vector<std::int32_t>(nrd * 7, 0), "Sets of the element arguments of each READ");
    t.repeated("RDIN", 1, nrd, "y", "READs of initial data");
    t.strings("RDHD", 4,
              {std::string(mi::map1_header), std::string(mi::map2_header), std::string(mi::c3_header)},
              "Header of each READ");
    t.repeated("RDTP", 1, nrd, "c", "Kind of each READ");
    t.strings("RDLN", 70, {coefficient_labels.begin(), coefficient_labels.begin() + nrd},
              "Long name of each READ's header");
    t.repeated("RDIH", 1, nrd, "n", "READs only when the header exists");

    // the write
    t.ints("WRFN", 1, {2}, "File of each WRITE");
    t.strings("WRHD", 4, {std::string(mi::write_header)}, "Header of each WRITE");
    t.strings("WRVL", 1, {"c"}, "What each WRITE names");
    t.strings("WRLN", 70, {std::string(mi::write_long_name)}, "Long name of each WRITE's header");
    t.strings("WRLB", 80, {std::string(coefficient_labels[3])}, "Label of each WRITE");
    t.ints("WRAG", 7, {1, 2, 0, 0, 0, 0, 0}, "Argument sets of each WRITE");
    t.ints("WREI", 7, std::vector<std::int32_t>(7, 0), "Sets of the element arguments of each WRITE");
    t.ints("WRCN", 1, {4}, "Coefficient of each WRITE");
    t.strings("WRTB", 1, {"n"}, "Table kind of each WRITE");
    t.ints("WRTN", 1, {0}, "Items of each table WRITE");
    t.ints("WRCV", 1, {}, "Items of the table WRITEs");
    t.strings("WRVR", 1, {"n"}, "WRITEs of variables");
    t.strings("WRTP", 1, {"c"}, "Kind of each WRITE");
    t.strings("WRMT", 1, {""}, "Set mapping form of each WRITE");

    // fixed element names and the start-of-run range tests
    auto [stel, lstl] = element_name_headers();
    element_names(o, stel, lstl);
    t.packed(std::move(stel));
    t.packed(std::move(lstl));
    t.repeated("CSRC", 1, ncs, "n", "Coefficients range-tested at the start");

    // Done once all headers are in, so variant_header can name any of them; a name that matches
    // none leaves the table unchanged.
    if (o.variant == "missing-header") {
        std::erase_if(d.axt, [&](const aux_header& h) { return h.name == o.variant_header; });
    } else if (o.variant == "header-size") {
        for (aux_header& h : d.axt)
            if (h.name == o.variant_header) {
                add_one_row(h);
                // Left set, XXPR would be written from ints[0] alone and the added row would be
                // lost.
                h.library_written = false;
            }
    }
    return d;
}

// Makes one string per record in file order. Label records hold the bare label; data records start
// with four blanks. write_statement_file writes the strings one by one.
std::vector<std::string> statement_records(const statement_file& s) {
    std::vector<std::string> r;
    auto label = [&](std::string_view l) { r.emplace_back(l); };
    auto data = [&](std::initializer_list<std::int32_t> v) {
        std::string rec(4, ' ');
        for (std::int32_t x : v) rec.append(reinterpret_cast<const char*>(&x), 4);
        r.push_back(std::move(rec));
    };
    auto data_array = [&](const auto& v) {
        std::string rec(4, ' ');
        for (auto x : v) {
            // The cast gives each element four bytes, so a flag set to true becomes a 32-bit 1.
            const std::int32_t w = static_cast<std::int32_t>(x);
            rec.append(reinterpret_cast<const char*>(&w), 4);
        }
        r.push_back(std::move(rec));
    };
    label("XSVN");
    data({s.version});
    label("BENF");
    data_array(s.benf1);
    // The cut file has four records: XSVN, the version, BENF and benf1.
    if (s.cut_after_benf1) return r;
    data_array(s.benf2);
    data({s.numin});
    data({s.numfm});
    data_array(s.benf5);
    label("QREN");
    data_array(s.qren);
    label("BPNF");
    data_array(s.flags);
    data_array(s.counts);
    data_array(s.bpnf3);
    // Padding and then cutting makes 512 characters of a name of any length, 516 with the blanks.
    r.push_back("    " + vt::pad(s.inffil, 512).substr(0, 512));
    r.push_back("    " + vt::pad(s.datexs, mi::stamp_width).substr(0, mi::stamp_width));
    label("BCBC");
    // A record has 11 bytes: four blanks, lp, the four-byte statement number and b or e. Without a
    // LOOP the label BCBC is the last record.
    for (const loop_record& l : s.loops) {
        std::string rec = "    lp";
        rec.append(reinterpret_cast<const char*>(&l.igno), 4);
        rec.push_back(l.begin_end);
        r.push_back(std::move(rec));
    }
    return r;
}

}  // namespace model_inputs
