// Carrying out one READ, WRITE or DISPLAY statement, and one extra statement of the Command file.
#include "datastatements/data_actions.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "cmdfile/cplog.hpp"
#include "cmdfile/file_switch.hpp"
#include "cmdfile/kxchel.hpp"
#include "datastatements/coef_reader.hpp"
#include "datastatements/comment_blocks.hpp"
#include "datastatements/item_tables.hpp"
#include "datastatements/set_mappings.hpp"
#include "datastatements/set_writes.hpp"
#include "datastatements/value_access.hpp"
#include "datastatements/transfer.hpp"
#include "datastatements/table_writer.hpp"
#include "datastatements/updated_values.hpp"
#include "datastatements/value_writer.hpp"
#include "files/close_position.hpp"
#include "files/kxdebg.hpp"
#include "headerarray/har_files.hpp"
#include "memory/coefficient_memory.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runfiles/run_file_units.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "sets/set_statements.hpp"
#include "sets/subset_statements.hpp"

namespace {

namespace k = kdkxcom1;
using ds_items::max_args;

constexpr const char* me = "KXDORWD";
// Width limit of the echo line, name and argument text together.
constexpr std::size_t echo_width = 132;
constexpr std::size_t lname_width = 70;
// A file number of -1 means the terminal and 0 means no file; numbers from 1 up are rows of the
// file tables.
constexpr std::int32_t terminal_file = -1;
constexpr std::int32_t max_work_header = 9999;  // READ numbers that fit a four-digit header
constexpr std::int32_t max_gams_args = 7;
// Switch numbers for debg. The first replaces a TABLE write to text by a labelled list, the second
// passes over values of unallocated coefficients without a message, the third writes a time line
// at the start and end of a statement.
constexpr std::int32_t debug_text_tables = 232;
constexpr std::int32_t debug_skip_unallocated = 234;
constexpr std::int32_t debug_times = 242;
// A long name equal to this marker asks for a blank long name, which differs from giving none:
// without a name, one is made up from labels.
constexpr std::string_view blank_long_name = " % Blank long name %";

// Because this never returns, a range test that ends here guards all table lookups that come after
// it. The text is taken by value so that it can be moved into errmes.
[[noreturn]] void stop(const char* rout, std::string& errmes, std::string text, std::int32_t cls) {
    errmes = std::move(text);
    termination::error_stop(rout, errmes, cls);
    std::abort();  // error_stop does not return for these classes
}

[[noreturn]] void internal(std::string& errmes, std::string text) { stop(me, errmes, std::move(text), termination::prog_err_id); }

// A model table entry that points outside its table.
[[noreturn]] void bad_entry(std::string& errmes, std::int32_t igno, std::string_view what) {
    internal(errmes, "E-Model table entry out of range (" + std::string(what) + ") for statement " + std::to_string(igno));
}

bool debg(std::int32_t n) { return kxdebg::debg(n) != 0; }

void time_line(const char* what) {
    std::string when, e;
    vttdc(when, e);
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " [", what, " read/write/display ",
                           vt::trim(when), ".]");
}

// The four-digit header of READ rdno on the terminal-input work file.
std::string work_header(std::int32_t rdno, std::int32_t igno, std::string& errmes) {
    // Pads with zeros to four digits, so READ 7 gives "0007". A fifth digit would make the
    // unsigned 4 - h.size() wrap round, which the limit prevents. The text serves as the key both
    // when typed values are stored and when they are read back, so both uses must come through
    // here.
    if (rdno < 0 || rdno > max_work_header)
        stop(me, errmes,
             "E-READ number " + std::to_string(rdno) + " too large for the terminal-input work file (statement " +
                 std::to_string(igno) + ")",
             termination::user_err_id);
    std::string h = std::to_string(rdno);
    return std::string(4 - h.size(), '0') + h;
}

// A view of the array's own storage, not a copy; it holds while the array lives and keeps its
// size.
std::span<const std::int32_t> all(const vt::array1<std::int32_t>& a) {
    return std::span<const std::int32_t>(a.data(), static_cast<std::size_t>(a.size()));
}

// Shortens but never pads, and keeps trailing blanks.
std::string cut(std::string_view s, std::size_t w) { return std::string(s.substr(0, std::min(s.size(), w))); }

// Everything one call knows about its statement.
struct context {
    // The plain statement number, after decode has removed the sign or the offset that carries the
    // two flags below.
    std::int32_t igno = 0;
    bool broughtforward = false, writeupdatedvalues = false;
    std::string actp;
    bool isrd = false, iswr = false, isds = false;
    // The row in the table of the statement's kind; rdno or wrno repeats it for a READ or a WRITE,
    // and is 0 otherwise.
    std::int32_t tableno = 0, rdno = 0, wrno = 0;
    // A coefficient number, or a variable number when isvar is true. For a WRITE of one set it is
    // negative and holds the set number.
    std::int32_t csno = 0;
    bool isvar = false;
    std::string csvctp = "cs";
    std::string cvname, csname;
    std::int32_t nind = 0;
    char csvcdatatype = 'r';
    std::int32_t flno = 0;
    char flform = ' ';
    // After decode exactly one of these is true. A READ from the terminal can swap them later,
    // when its values come from the work file instead.
    bool ishd = false, istx = false;
    // The form used to open the file: flform, with 'g' replaced by 't'.
    char newfm = ' ';
    // The unit to read or write; 0 stands for the terminal.
    std::int32_t actun = 0;
    std::string thisheader, longnamefromtabfile, lname;
    bool no_longnamefromtabfile = false, use_blanklongname = false;
    bool writeoneset = false, writeallsets = false, wrmap0 = false;
    std::int32_t setnotowrite = 0;
    char inread = 'y';
    // The declared argument sets of the item. The two arrays below describe the arguments as this
    // statement uses them: a set with element 0, or a fixed element when argeltno is positive.
    vt::array1<std::int32_t> fullargsetno = vt::array1<std::int32_t>(max_args, 0);
    vt::array1<std::int32_t> argsetno = vt::array1<std::int32_t>(max_args, 0);
    vt::array1<std::int32_t> argeltno = vt::array1<std::int32_t>(max_args, 0);
    // How many SUBSET statements may be used to get from one set to another. It is set in kxdorwd,
    // not in decode.
    std::int32_t numsstouse = 0;
    bool ignorepostsimss = true;
};

// Decoding: the statement, its kind and its row, the item and the file (every entry checked).
void decode(context& c, std::int32_t ignopassedin, std::string& errmes) {
    // One number carries three cases. With numig 50, 7 is statement 7, -7 is statement 7 writing
    // updated values, and 57 is statement 7 brought forward.
    if (ignopassedin < 0) {
        c.igno = -ignopassedin;
        c.writeupdatedvalues = true;
    } else if (ignopassedin > k::numig) {
        c.igno = ignopassedin - k::numig;
        c.broughtforward = true;
    } else {
        c.igno = ignopassedin;
    }
    const std::int32_t igno = c.igno;
    // The tables tested include doig, which selected reads later without a test of its own.
    if (igno < 1 || igno > k::numig || igno > k::igtp.size() || igno > k::igtbn.size() || igno > k::doig.size())
        internal(errmes, "E-Statement number out of range: " + std::to_string(ignopassedin));
    c.actp = std::string(vt::trim_right(k::igtp(igno)));
    // The kind is also left in shared memory, outside the context.
    qrinc1b::actp = c.actp;
    if (c.writeupdatedvalues && c.actp != "wr") internal(errmes, "E-Expect write when IGNOPassedIn < 0");
    c.tableno = k::igtbn(igno);
    const std::int32_t t = c.tableno;

    // Fills the name, argument count and type together, after testing the number against each
    // table that is read. A bad number stops, so no half-filled item is used.
    auto set_coefficient = [&](std::int32_t cs) {
        if (cs < 1 || cs > k::numcs || cs > k::csnam.size() || cs > k::csnind.size() || cs > k::cstp.size())
            bad_entry(errmes, igno, "coefficient");
        c.cvname = std::string(vt::trim_right(k::csnam(cs)));
        c.nind = k::csnind(cs);
        c.csvcdatatype = k::cstp(cs);
    };
    // Variables have no type entry here and are always taken as real.
    auto set_variable = [&](std::int32_t vc) {
        if (vc < 1 || vc > k::numvc || vc > k::vcnam.size() || vc > k::vcnind.size()) bad_entry(errmes, igno, "variable");
        c.isvar = true;
        c.csvctp = "vc";
        c.cvname = std::string(vt::trim_right(k::vcnam(vc)));
        c.nind = k::vcnind(vc);
        c.csvcdatatype = 'r';
    };

    if (c.actp == "rd") {
        c.isrd = true;
        c.rdno = t;
        // All read tables that later steps index by rdno are tested here, so those steps go
        // straight to the row. A new table used by row belongs in this test.
        if (t < 1 || t > k::numrd || t > k::rdcsn.size() || t > k::rdfln.size() || t > k::rdhd.size() ||
            t > k::rdinit.size() || t > k::rdtp.size() || t > k::rdifheaderexists.size() || t > k::rdtxor.size())
            bad_entry(errmes, igno, "read table");
        c.csno = k::rdcsn(t);
        c.flno = k::rdfln(t);
        c.thisheader = k::rdhd(t);
        if (c.csno < 1) internal(errmes, "E-Expect CSNO positive for read");
        set_coefficient(c.csno);
    } else if (c.actp == "wr") {
        c.iswr = true;
        c.wrno = t;
        if (t < 1 || t > k::numwr || t > k::wrcsn.size() || t > k::wrfln.size() || t > k::wrhd.size() ||
            t > k::wrvar.size() || t > k::wrln.size() || t > k::wrtp.size() || t > k::wrmaptp.size() ||
            t > k::wrtabletype.size() || t > k::wrarg.rows() || t > k::wrseteltisin.rows())
            bad_entry(errmes, igno, "write table");
        c.csno = k::wrcsn(t);
        c.flno = k::wrfln(t);
        c.thisheader = k::wrhd(t);
        // The sign and this flag together tell what is written: a positive number is a variable or
        // a coefficient, and anything else leaves the item unset.
        const bool xwrvar = k::wrvar(t);
        if (c.csno > 0) {
            if (xwrvar) set_variable(c.csno);
            else set_coefficient(c.csno);
        }
        c.longnamefromtabfile = k::wrln(t);
        c.no_longnamefromtabfile = vt::trim_right(c.longnamefromtabfile).empty();
        if (vt::trim_right(c.longnamefromtabfile) == blank_long_name) {
            c.no_longnamefromtabfile = false;
            c.use_blanklongname = true;
        }
        // Case matters: 'S' writes all sets, 's' writes one.
        c.writeallsets = k::wrtp(t) == 'S';
        c.writeoneset = k::wrtp(t) == 's';
        if (c.writeoneset) {
            // The set number is stored negated, so an entry of -4 means set 4. A positive entry
            // becomes negative here and fails the range test.
            c.setnotowrite = -c.csno;
            if (c.setnotowrite < 1 || c.setnotowrite > k::numst || c.setnotowrite > k::stnam.size())
                bad_entry(errmes, igno, "set");
        }
        c.wrmap0 = k::wrmaptp(t) != ' ';
        // The updated-values form is limited to the values of a numbered item; sets and mappings
        // are refused.
        if (c.writeupdatedvalues && (c.writeallsets || c.writeoneset || c.wrmap0 || c.csno <= 0))
            internal(errmes, "E-Should just write coeff if WriteUpdatedValues is true");
    } else if (c.actp == "ds") {
        c.isds = true;
        if (t < 1 || t > k::numds || t > k::dscsn.size()) bad_entry(errmes, igno, "display table");
        c.csno = k::dscsn(t);
        // DISPLAY marks a variable by the sign rather than by a flag: -5 is variable 5 and 5 is
        // coefficient 5.
        if (c.csno < 0) {
            c.csno = -c.csno;
            set_variable(c.csno);
        } else {
            set_coefficient(c.csno);
        }
    } else {
        internal(errmes, "E-Unexpected ACTP: " + c.actp);
    }

    if (c.csno > 0 && c.csno <= k::numcs && c.csno <= k::csnam.size()) c.csname = vt::trim_right(k::csnam(c.csno));
    // Statements other than READ get 'y', so the field has a defined value for them too.
    c.inread = c.isrd ? k::rdinit(c.rdno) : 'y';

    // No file row exists for 0 and -1, so the form is set by hand: both count as text, with 't'
    // for the terminal and a blank for no file. Any other number below 1 is a bad entry.
    if (c.flno < 1) {
        if (c.flno != 0 && c.flno != terminal_file) bad_entry(errmes, igno, "file");
        c.istx = true;
        c.ishd = false;
        c.flform = c.flno == terminal_file ? 't' : ' ';
    } else {
        if (c.flno > k::numfl || c.flno > k::flfm.size() || c.flno > k::fltoo.size() || c.flno > k::flspsp.size() ||
            c.flno > k::flrls.size() || c.flno > k::afn.rows())
            bad_entry(errmes, igno, "file");
        c.flform = k::flfm(c.flno);
        c.ishd = c.flform == 'h';
        c.istx = !c.ishd;
    }
    c.actun = c.iswr ? kxrun1::wrun : c.isrd ? kxrun1::rdun : kxrun1::dspun;
    // This comes after the choice by kind because the terminal overrides the unit.
    if (c.istx && c.flno == terminal_file) c.actun = 0;
}

// Whether the statement runs on this pass.
bool selected(const context& c, std::string& errmes) {
    // Two tests of this letter appear below: == 'y' needs a clear yes, while != 'n' also lets
    // other letters through.
    const char doig = k::doig(c.igno);
    const bool prelim = qrinc1::prelim, p1 = psimmod1::postsimpass1, p2 = psimmod1::postsimpass2,
               p3 = psimmod1::postsimpass3;
    // For updated values the pass does not count; the coefficient's own entry in csiufm decides
    // alone.
    if (c.writeupdatedvalues) return c.csno <= k::csiufm.size() && k::csiufm(c.csno) == 'y';
    if (c.iswr && qrinc1b::updmod) internal(errmes, "E-UPDMOD should be false here");
    // On the preliminary pass initial reads run. Pass 1 reads nothing, and passes 2 and 3 need
    // doig 'y'. In the main run a read must be an initial one and calc1 must be true.
    if (c.isrd) {
        if (prelim) return c.inread == 'y' && doig != 'n';
        if (p1) return false;
        if (p2 || p3) return doig == 'y';
        // A run that starts from an existing SLC file has its first step's values from it.
        if (kxrun1::usoebc && kxrun1::fstpas) return false;
        return c.inread == 'y' && kxrun1::calc1 && doig != 'n';
    }
    // Displays are left for the main run and pass 3.
    if (c.isds) return !prelim && !p1 && !p2 && doig == 'y';
    // WRITE
    const bool toterminal = c.flno == terminal_file;
    // On the preliminary pass and pass 2 only writes to the terminal go ahead, and on pass 1 none
    // do.
    if (prelim || p1 || p2) return toterminal && !p1 && doig == 'y';
    const bool early = (kxrun1::calc1 && kxrun1::ksinta == 1) || p3;
    // A write of all sets does not look at doig; it needs dowr and the early point of the run.
    if (c.writeallsets) return kxrun1::dowr && early;
    bool dothis = doig == 'y';
    if (early) {
        // From here dothis can only be turned off, so a statement with doig other than 'y' stays
        // unselected whatever the cplog switches say.
        if (c.ishd && cplog1::cpdoap && !cplog7::cpskac) dothis = false;
    } else if (!toterminal && !(cplog1::cpdoac && !cplog1a::cpfstpasdoneaccrun)) {
        // Past the early point, writes to files need cpdoac on and cpfstpasdoneaccrun off. Writes
        // to the terminal go on as doig says.
        dothis = false;
    }
    return dothis;
}

// The echo line of the statement: its name and argument description.
void echo(const context& c, std::string& errmes) {
    std::string thisline = c.cvname;
    if (c.csno > 0 && c.nind > 0) {
        vt::array1<std::int32_t> stn(max_args, 0), eln(max_args, 0);
        for (std::int32_t i = 1; i <= std::min(c.nind, max_args); ++i) {
            // A fixed argument is shown by its element, looked up in the declared set; a running
            // one has element 0 and is shown by the set that the statement uses.
            if (c.argeltno(i) > 0) {
                stn(i) = c.fullargsetno(i);
                eln(i) = c.argeltno(i);
            } else if (c.argeltno(i) == 0) {
                stn(i) = c.argsetno(i);
            } else {
                internal(errmes, "E-Do not expect ArgEltNo negative");
            }
        }
        // Column 1 is kept even for an empty name, and the argument text gets the rest of the 132
        // columns.
        const std::size_t start = std::max<std::size_t>(1, thisline.size());
        std::string sech(echo_width - std::min(echo_width, start), ' ');
        std::int32_t lsech = 0;
        vtses3(std::min(c.nind, max_args), ",", max_args, stn, eln, k::mmnst, k::stnam, k::stelst, k::stadd,
               qrinc3::mmel, qrinc3::stel.view(), sech, lsech, errmes);
        thisline = vt::pad(thisline, start) + sech.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(lsech, 0, static_cast<std::int32_t>(sech.size()))));
    }
    thisline = std::string(vt::trim_right(cut(thisline, echo_width)));
    if (c.isrd) {
        // The two set writes are tested before the case of a positive item number, since they
        // carry no such number. A write that fits none of the cases, such as one with item number
        // 0, gives no line.
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "Reading ", thisline);
    } else if (c.iswr && c.writeoneset) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "Writing elements of set ", "\"",
                               vt::trim_right(k::stnam(c.setnotowrite)), "\"");
    } else if (c.iswr && c.writeallsets) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "Writing elements of all sets");
    } else if (c.iswr && c.csno > 0) {
        if (k::wrtabletype(c.wrno) == 'n')
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "Writing ", thisline);
        else
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "Write(TABLE) beginning ", "\"",
                                   thisline, "\"");
    } else if (c.isds) {
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "Displaying ", thisline);
    }
}

// The long name of a WRITE of values to a header-array file.
std::string write_long_name(const context& c) {
    // Choices in order: the blank marker, the statement's own long name, the long name met by an
    // earlier READ (coefficients only), the item's label, and last the item's name.
    if (c.use_blanklongname) return "%none%";  // the writer's word for a blank long name
    if (!c.no_longnamefromtabfile) return c.longnamefromtabfile;
    std::string label;
    if (c.isvar) {
        label = c.csno <= k::vclb.size() ? k::vclb(c.csno) : std::string();
    } else {
        bool found = false;
        // Looks through the statements before this one for an initial READ of the same coefficient
        // from a header-array file with a nonblank long name. The first match in statement order
        // wins.
        for (std::int32_t g = 1; g < c.igno && !found; ++g) {
            if (vt::trim_right(k::igtp(g)) != "rd") continue;
            const std::int32_t r = k::igtbn(g);
            // A row outside the tables is passed over here rather than stopping the run, because
            // it belongs to another statement and only a name is being looked for.
            if (r < 1 || r > k::rdcsn.size() || r > k::rdfln.size() || r > k::rdinit.size() || r > k::rdlnm.size())
                continue;
            const std::int32_t f = k::rdfln(r);
            if (f < 1 || f > k::flfm.size() || k::rdinit(r) != 'y' || k::flfm(f) != 'h' || k::rdcsn(r) != c.csno) continue;
            if (vt::trim_right(k::rdlnm(r)).empty()) continue;
            return cut(k::rdlnm(r), lname_width);
        }
        label = c.csno <= k::cslb.size() ? k::cslb(c.csno) : std::string();
    }
    // A label of blanks counts as none, so the item's name is used.
    if (!vt::trim_right(label).empty()) return cut(label, lname_width);
    return c.cvname;
}

void values_of_write_or_display(context& c, std::string& errmes) {
    if (c.csvctp == "cs" && (c.csno < 1 || c.csno > k::csnam.size())) bad_entry(errmes, c.igno, "coefficient");
    // Only coefficients are tested for allocation. With low memory the values may already be
    // released: igdone then shows that the statement ran when it was brought forward, and nothing
    // is left to do. If it did not run, or low memory is off, the missing values are an error.
    if (c.csvctp == "cs" && !(c.csno <= k::csisallocated.size() && k::csisallocated(c.csno))) {
        if (debg(debug_skip_unallocated)) return;
        if (kxbas1::datamaniplowmem) {
            if (c.igno <= k::igdone.size() && k::igdone(c.igno)) return;
            vt_output::vt_to_out_n(
                vt_output::out_mode::terminal, 0, "KXDORWD. DataManipLowMem. Write/display of ", "\"",
                vt::trim_right(k::csnam(c.csno)), "\"", " should have been brought forward.");
            internal(errmes, "E-Expect this to have been done (brought forward)");
        }
        internal(errmes, "E-Coefficient to be written/displayed is not allocated");
    }
    // The header-array test comes first, so the file's form decides before the kind of statement
    // does.
    const char* writeto = c.ishd ? "har" : c.isds ? "dsp" : c.flno == terminal_file ? "ter" : "txt";
    // Integer coefficients with three or more arguments go to header-array files and displays as
    // reals; with one or two they stay integer.
    const bool writereal = !c.isvar && c.csvcdatatype == 'i' && c.nind > 2 && (c.ishd || c.isds);
    const std::int32_t outunit = c.iswr ? kxrun1::wrun : kxrun1::dspun;
    std::string txoo, datsep;
    // A statement with a file row takes its text option and separator from there. Otherwise the
    // option is the first three characters of wtmo and the separator is a blank.
    if (c.flno > 0) {
        txoo = k::fltoo(c.flno);
        datsep = std::string(1, k::flspsp(c.flno));
    } else {
        txoo = cut(kxrun1::wtmo, 3);
        datsep = " ";
    }
    // The writer takes arrays for each type, but this caller has no values of its own to pass, so
    // one-element locals fill those places and the item is named by csvctp and csno.
    float r = 0.0f;
    double d = 0.0;
    std::int32_t i = 0;
    kxwcvva(c.csvctp, c.csno, c.writeupdatedvalues, writeto, outunit, c.thisheader, c.lname, true, txoo, datsep,
            writereal, 1, std::span<float>(&r, 1), 1, false, 1, std::span<double>(&d, 1), 1, false, 1,
            std::span<std::int32_t>(&i, 1), 1, true, all(c.argsetno), all(c.argeltno), c.ignorepostsimss,
            c.numsstouse, errmes);
}

void read_values(context& c, std::string& errmes) {
    if (c.csno < 1) internal(errmes, "E-Expect CSNO>0 for read here");
    const char filetype = c.ishd ? 'h' : 't';
    // The chstel text is passed only when ksint is 1 and calc1 is true; at other times "nnnn" goes
    // in its place.
    const std::string lcstel = kxrun1::ksint == 1 && kxrun1::calc1 ? kxchel::chstel : std::string("nnnn");
    std::string txoo;
    const bool doingpostsim = c.igno <= k::igpostsim.size() && k::igpostsim(c.igno) == 'y';
    kxrdpcu(c.actun, filetype, c.thisheader, "cs", c.csno, all(c.argsetno), all(c.argeltno), doingpostsim, lcstel,
            qrinc1::echo1, txoo, errmes);
    // The first letter of the option that the read hands back is kept in the statement's row, with
    // a blank when there is none.
    k::rdtxor(c.rdno) = txoo.empty() ? ' ' : txoo[0];
    // Values typed at the terminal on the preliminary pass are kept for the first step.
    if (qrinc1::prelim && c.istx && c.actun == 0) {
        // Stores the values just read in header form on the work unit, under the header built from
        // the READ number. kxdorwd rewinds that unit and looks for the same header in the first
        // step, so nothing has to be typed twice.
        const std::string header = work_header(c.rdno, c.igno, errmes);
        const std::string longname = "Read number " + header + " from terminal";
        float r = 0.0f;
        double d = 0.0;
        std::int32_t i = 0;
        kxwcvva("cs", c.csno, false, "har", qrinc1::rdtun, header, longname, false, " ", " ", false, 1,
                std::span<float>(&r, 1), 1, false, 1, std::span<double>(&d, 1), 1, false, 1,
                std::span<std::int32_t>(&i, 1), 1, true, all(c.argsetno), all(c.argeltno), c.ignorepostsimss,
                c.numsstouse, errmes);
    }
}

// WRITE of one set; the long name of a header-array write, or the heading of a text write.
void write_one_set(const context& c, std::string& errmes) {
    const std::int32_t s = c.setnotowrite;
    std::string lname;
    if (c.ishd) {
        // Here a blank long name is a string of blanks, unlike in write_long_name, where a special
        // word is used.
        if (c.use_blanklongname) {
            lname = std::string(lname_width, ' ');
        } else if (c.no_longnamefromtabfile) {
            const std::string nm(vt::trim_right(k::stnam(s)));
            const std::string label = s <= k::stlb.size() ? k::stlb(s) : std::string();
            // The name and label are cut to 66 characters so that "Set " in front brings the total
            // to 70 at most.
            lname = cut((nm.empty() ? k::stnam(s).substr(0, 1) : nm) + " " + label, lname_width - 4);
            lname = "Set " + lname;
        } else {
            lname = c.longnamefromtabfile;
        }
    }
    // Text writes get a heading instead of a long name; lname stays empty for them.
    if (c.istx)
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, c.actun,
                               "\\\\n! Elements of the set '" + std::string(vt::trim_right(k::stnam(s))) +
                                   "\\\\n! -------------------------\\\\n");
    kxwse(c.flform, c.actun, s, c.thisheader, lname, errmes);
}

// WRITE of a coefficient in GAMS form: its values as reals without gaps, then the PARAMETER text.
void write_gams(const context& c, std::string& errmes) {
    // Gets the size along each argument, collects the values as reals in one block, then hands the
    // block to kxwrig with the same sizes. The 'r' in that call matches the conversion of integer
    // coefficients to reals.
    std::array<std::int32_t, max_args> sizes{};
    qrinc5::getsizesarray("cs", c.csno, sizes.data(), errmes);
    if (c.csvcdatatype == 'i')
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " [Writing integer coefficient ", "\"",
                               c.csname, "\"", " as reals.]");
    // The product is formed in 64 bits, with sizes below 1 counted as 1. Sizes 3 and 4 give 12
    // values, and a coefficient without arguments gives 1.
    std::int64_t n = 1;
    for (std::int32_t a = 0; a < std::min(c.nind, max_args); ++a) n *= std::max(sizes[static_cast<std::size_t>(a)], 1);
    std::vector<float> values;
    // The allocation is checked because the size comes from the data; on failure the run ends with
    // the memory status instead of going on without the array.
    if (!vt_tables::detail::checked_assign(values, n, 0.0f)) {
        errmes = "E-Unable to allocate the work array of a GAMS write";
        termination::error_stop(me, errmes, termination::alloc_err_id, vt_tables::status_no_memory);
    }
    double d = 0.0;
    std::int32_t i = 0;
    kxccuvv("cs", c.csno, false, "arr-nogaps", true, n, values, 1, false, 1, std::span<double>(&d, 1), 1, false, 1,
            std::span<std::int32_t>(&i, 1), 1, errmes);
    // Places past nind keep bound 1 and set 0. carry_out has already refused more than seven
    // arguments, so none is dropped here.
    std::array<std::int64_t, 7> bounds{1, 1, 1, 1, 1, 1, 1};
    std::array<std::int32_t, 7> stn{};
    for (std::int32_t a = 1; a <= std::min(c.nind, max_gams_args); ++a) {
        bounds[static_cast<std::size_t>(a - 1)] = std::max(sizes[static_cast<std::size_t>(a - 1)], 1);
        stn[static_cast<std::size_t>(a - 1)] = c.argsetno(a);
    }
    char mark = ' ';
    kxwrig(kxrun1::wrun, 'r', c.nind, bounds, values, bounds, {}, c.csname, stn, qrinc1::echo1, false, 1,
           std::span<char>(&mark, 1), true, " ", errmes);
}

// A TABLE write to a text file under the debugging switch: the first item's comment block and
// its values as a labelled list, one value a line, instead of the table.
void write_table_as_list(const context& c, std::string& errmes) {
    // The sizes and sets for the comment block come from the decoded arguments, while the list
    // gets the raw argument entries of the write table, whose sign tells running from fixed.
    const std::int32_t nind = std::clamp(c.nind, 0, max_args);
    vt::array1<std::int32_t> n(max_args, 1), xwrarg(max_args, 0), xwrseteltisin(max_args, 0);
    for (std::int32_t i = 1; i <= nind; ++i) {
        const std::int32_t set = c.argsetno(i);
        // A fixed argument has size 1. A running one has the size of its set, or 0 when the set
        // number lies outside the table.
        if (c.argeltno(i) <= 0) n(i) = set >= 1 && set <= k::ssz.size() ? std::max(k::ssz(set), 0) : 0;
        if (i <= k::wrarg.width()) xwrarg(i) = k::wrarg(c.wrno, i);
        if (i <= k::wrseteltisin.width()) xwrseteltisin(i) = k::wrseteltisin(c.wrno, i);
    }
    // Holds the element names as strings, the form that kxhwct2 takes. It has to live until that
    // call is over.
    const ds_items::text_tables tt({}, vt::array1<std::int64_t>(1, 0));
    vt::array1<std::int32_t> elad(std::max(k::mmnst, 0), 0);
    for (std::int32_t s = 1; s <= std::min<std::int32_t>(k::mmnst, static_cast<std::int32_t>(k::stadd.size())); ++s)
        elad(s) = k::stadd(s);
    kxhwct2(c.actun, c.cvname, c.csvcdatatype, nind, n, ",", " ", c.argsetno, c.argeltno, k::mmnst, k::stnam,
            k::stelst, elad, static_cast<std::int32_t>(tt.names.size()), tt.names, errmes);
    kxwctxa(c.csno, max_args, xwrarg, xwrseteltisin, c.actun, c.numsstouse, errmes);
}

// The case of the statement; false when it ends without releasing memory.
bool carry_out(context& c, std::string& errmes) {
    const std::int32_t igno = c.igno;
    // Writes of sets.
    if (c.iswr && c.writeoneset) {
        write_one_set(c, errmes);
        return true;
    }
    if (c.iswr && c.writeallsets) {
        if (!(c.flno > 0 && k::flfm(c.flno) == 'h')) internal(errmes, "E-Expect write of all sets to go to HA file");
        kxwase(k::flfm(c.flno), kxrun1::wrun, kxrun1::calc1 && kxrun1::ksinta == 1, psimmod1::postsimpass3, errmes);
        return true;
    }
    // A header that need not exist.
    if (c.isrd && c.ishd && k::rdifheaderexists(c.rdno) == 'y' && !har_files::file_has_header(c.actun, c.thisheader)) {
        if (qrinc1::echo1)
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "  [Header ", "\"",
                                   vt::trim_right(c.thisheader), "\"", " does not exist so nothing read.]");
        return false;
    }
    // This is tested before the mapping and TABLE cases, so any item write to a GAMS file goes out
    // as a parameter.
    if (c.iswr && c.flform == 'g') {
        if (c.csno < 1) internal(errmes, "E-Expect CSNO>0 for write to GAMS file");
        if (c.nind > max_gams_args) {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   "\\\\n Sorry, writes to GAMS files not yet implemented\\\\n   for Coefficients with "
                                   "more than 7 arguments..");
            internal(errmes, "E-GAMS writes not implemented NIND>7");
        }
        write_gams(c, errmes);
        return true;
    }
    // The raw table entries are passed along with the decoded arguments, since a mapping write has
    // its own type letter and item entry.
    if (c.iswr && c.wrmap0) {
        kxwmap(k::wrfln(c.wrno), k::wrhd(c.wrno), k::wrmaptp(c.wrno), k::wrcsn(c.wrno), k::wrarg(c.wrno, 1),
               c.fullargsetno, c.argsetno, c.argeltno, c.no_longnamefromtabfile, c.longnamefromtabfile, c.actun,
               kxrun1::neltx, kxrun1::wtmo, c.numsstouse, c.ignorepostsimss, errmes);
        return true;
    }
    // Rows of type 'e' are handled by kxrmpe, which uses the declared sets as well as the
    // statement's own. The option it returns is stored just as in read_values.
    if (c.isrd && k::rdtp(c.rdno) == 'e') {
        std::string txoo;
        kxrmpe(c.igno, c.actun, c.fullargsetno, c.argsetno, c.argeltno, c.numsstouse, c.ignorepostsimss, txoo, errmes);
        k::rdtxor(c.rdno) = txoo.empty() ? ' ' : txoo[0];
        return true;
    }
    if (c.iswr) {
        // The long name is made before the TABLE test but is used by the plain write below; text
        // files need none.
        if (c.ishd && c.csno > 0) c.lname = write_long_name(c);
        if (k::wrtabletype(c.wrno) != 'n') {
            if (debg(debug_text_tables) && c.istx) {
                // The list replaces the table, and this path returns false, so no memory step
                // follows it.
                write_table_as_list(c, errmes);
                return false;
            }
            kxwrtbl(igno, c.wrno, kxrun1::wrun, errmes);
            return true;
        }
    }
    if (c.iswr || c.isds) {
        values_of_write_or_display(c, errmes);
        return true;
    }
    // Only a READ of values can get this far.
    read_values(c, errmes);
    return true;
}

}  // namespace

// Runs one statement: decode and select it, work out its subset count and arguments, put its file
// on the unit, carry it out, and then let memory be released. The order matters, since each step
// uses what the earlier ones left in the context.
void kxdorwd(std::int32_t ignopassedin, std::string& errmes) {
    vt_callinfo::scope ci(me);
    context c;
    decode(c, ignopassedin, errmes);
    // A statement not due on this pass ends here, before any file is switched or any memory is
    // touched.
    if (!selected(c, errmes)) return;

    if (debg(debug_times)) time_line("Starting");
    const bool post = psimmod1::postsimpass1 || psimmod1::postsimpass2 || psimmod1::postsimpass3;
    // On the preliminary pass and pass 1 the count is worked out for this statement by kxnssbf; on
    // the others all SUBSET statements may be used.
    if (qrinc1::prelim || psimmod1::postsimpass1) {
        kxnssbf(c.igno, c.numsstouse, errmes);
    } else {
        c.numsstouse = k::numss;
    }
    // Postsim subset statements are taken into account only during one of the three postsim
    // passes.
    c.ignorepostsimss = !post;
    if (c.csno > 0) {
        std::int32_t start = 0;
        if (c.isvar) {
            start = c.csno <= k::vcstnp.size() ? k::vcstnp(c.csno) : 0;
        } else {
            start = c.csno <= k::csstnp.size() ? k::csstnp(c.csno) : 0;
        }
        const vt::array1<std::int32_t>& list = c.isvar ? qrinc1::vcstn : qrinc1::csstn;
        // The argument sets of all items lie end to end in one list, and start is the item's first
        // place. With start 11 and nind 3 the places are 11 to 13, and the list must reach 13. An
        // item without arguments needs no valid start.
        if (c.nind < 0 || c.nind > max_args || (c.nind > 0 && (start < 1 || start + c.nind - 1 > list.size())))
            bad_entry(errmes, c.igno, "argument sets");
        // The declared sets are copied before getrwdseteltargno fills in the sets and elements of
        // this statement, so the context holds both views.
        for (std::int32_t i = 1; i <= c.nind; ++i) c.fullargsetno(i) = list(start + i - 1);
        if (c.nind > k::mmnargs) bad_entry(errmes, c.igno, "argument count");
        qrinc5::getrwdseteltargno(c.actp, c.csvctp, c.tableno, c.argsetno.data(), c.argeltno.data(), errmes);
    }

    // Later passes read no file: the updated values are copied instead.
    if (c.isrd && !psimmod1::postsimpass2 && !psimmod1::postsimpass3 && !qrinc1::prelim && !kxrun1::fstpas) {
        if (qrinc1::echo1)
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "Reading ", "\"", c.csname, "\"");
        // Coefficients without the 'y' entry need no copy. In both cases the call returns before
        // the file switch and the memory step.
        if (c.csno <= k::csiufm.size() && k::csiufm(c.csno) == 'y')
            kxutca(c.csno, true, all(c.argsetno), all(c.argeltno), c.ignorepostsimss, c.numsstouse, errmes);
        if (debg(debug_times)) time_line("Ended");
        return;
    }

    // A READ from the terminal in the first step reads what was typed on the preliminary pass.
    if (c.isrd && c.istx && c.actun == 0 && kxrun1::kstep == 1 && kxrun1::ksint == 1 && qrinc1::didpre) {
        // The unit, header and form change together, so the read is treated as a header-array
        // read. The file number stays -1, which keeps the file switch below from acting. The
        // rewind makes the search begin at the start of the work file.
        c.actun = qrinc1::rdtun;
        c.thisheader = work_header(c.rdno, c.igno, errmes);
        vtrew(qrinc1::rdtun, errmes);
        c.ishd = true;
        c.istx = false;
    }
    // GAMS output is plain text as far as opening the file goes; flform keeps the 'g' that
    // carry_out tests.
    c.newfm = c.flform == 'g' ? 't' : c.flform;

    // The statement's file on the read or write unit.
    if ((c.isrd || c.iswr) && c.flno > 0 && (c.ishd || (c.actun != 0 && c.istx))) {
        // The file is switched only when another one is on the unit, so statements that follow
        // each other on the same file carry on where the last one stopped. kxcfn is called first
        // because the file name is then picked with rdfsno.
        if (c.isrd && c.flno != kxrun1::lfnord) {
            kxcfn(k::mmnfl, k::afn, c.flno, kxrun1::rdfsno, errmes);
            kxcofl(k::afn(c.flno, kxrun1::rdfsno), kxrun1::rdun, kxrun1::lfnord, ' ', 'r', c.newfm, c.flno,
                   kxrun1::rdfsno, k::mmnfl, k::afs, 0, errmes);
        } else if (c.iswr && c.flno != kxrun1::lfnowr) {
            kxcfn(k::mmnfl, k::afn, c.flno, kxrun1::wrfsno, errmes);
            // A record length applies to text files only, and just when the file's row gives a
            // positive one; otherwise 0 is passed.
            const std::int32_t recl = c.newfm == 't' && k::flrls(c.flno) > 0 ? k::flrls(c.flno) : 0;
            kxcofl(k::afn(c.flno, kxrun1::wrfsno), kxrun1::wrun, kxrun1::lfnowr, kxrun1::lffowr, 'w', c.newfm, c.flno,
                   kxrun1::wrfsno, k::mmnfl, k::afs, recl, errmes);
            // Remembers the form of the file now on the write unit, as the next switch has to pass
            // the form of the file it replaces.
            kxrun1::lffowr = c.newfm;
        }
    }

    if (qrinc1::echo1) echo(c, errmes);
    const bool release = carry_out(c, errmes);
    // The memory step is left out for a statement brought forward, and when carry_out ended early.
    if (release && !c.broughtforward) kxchmemaftig(c.igno, errmes);
    if (debg(debug_times)) time_line("Ended");
}

// Sends one extra statement to the routine for its kind and reports in lsactp and lsacno what was
// done last. Kinds are told apart by the first two characters of actp.
void kxdeac(std::string_view caller, std::int32_t exsun, std::string_view actp, std::int32_t igno, bool calc1,
            bool fstpas, bool dods, bool dowr, float ctrthr, std::int32_t drcow, std::span<const float> rcow,
            bool lowmem, std::int32_t rdun, std::int32_t wrun, std::int32_t dspun, std::int32_t cwkun,
            std::int32_t lfnord, std::int32_t lfnowr, char lffowr, bool sertab, std::int32_t rdfsno,
            std::int32_t wrfsno, std::int32_t dsppw, std::int32_t dsppl, std::int32_t dspdec, std::int32_t mmr,
            std::int32_t mmrdr, std::int32_t kstepa, std::int32_t npassa, std::int32_t ksint, std::int32_t ksinta,
            std::int32_t nsint, bool dsalls, bool wtalls, std::string_view wtmo, bool ucshm, bool dspanp, bool dspoim,
            bool d1drow, std::int32_t dspcpn, std::int32_t dspcln, bool neltx, std::string& lsactp,
            std::int32_t& lsacno, bool suvfi, bool doud, std::string& errmes) {
    vt_callinfo::scope ci("KXDEAC");
    constexpr const char* rout = "KXDEAC";
    // Accepted for the caller's sake; the run state comes from the shared blocks.
    (void)exsun, (void)calc1, (void)fstpas, (void)dods, (void)dowr, (void)ctrthr, (void)drcow, (void)rcow;
    (void)rdun, (void)wrun, (void)dspun, (void)cwkun, (void)lfnord, (void)lfnowr, (void)lffowr, (void)rdfsno;
    (void)wrfsno, (void)dsppw, (void)dsppl, (void)dspdec, (void)mmr, (void)mmrdr, (void)kstepa, (void)npassa;
    (void)ksint, (void)ksinta, (void)nsint, (void)dsalls, (void)wtalls, (void)wtmo, (void)ucshm, (void)dspanp;
    (void)dspoim, (void)d1drow, (void)dspcpn, (void)dspcln, (void)neltx, (void)suvfi;

    if (lowmem) stop(rout, errmes, "E-Cannot work when LOWMEM is true", termination::prog_err_id);
    lsactp = std::string(actp);
    const std::string_view kind = actp.substr(0, std::min<std::size_t>(2, actp.size()));
    // Finds the statement's row in the table of its kind. Reads, writes and displays do not use
    // it, because their number may be negative or lie past numig and kxdorwd does its own
    // decoding.
    auto group_row = [&]() {
        if (igno < 1 || igno > k::numig || igno > k::igtbn.size())
            stop(rout, errmes, "E-Statement number out of range: " + std::to_string(igno), termination::prog_err_id);
        return k::igtbn(igno);
    };
    if (kind == "rd" || kind == "wr" || kind == "ds") {
        kxdorwd(igno, errmes);
        if (kind == "wr") {
            lsactp = "wr";
            lsacno = igno;
        } else {
            lsactp = "??";
        }
    } else if (kind == "st") {
        // Set and subset statements report their table row, and lsactp keeps the full text of
        // actp.
        lsacno = group_row();
        kxst(caller, igno, sertab, errmes);
    } else if (kind == "ss") {
        const std::int32_t ssno = group_row();
        lsacno = ssno;
        if (ssno < 1 || ssno > k::sstp.size() || ssno > k::ssltsn.size())
            stop(rout, errmes, "E-Model table entry out of range (subset) for statement " + std::to_string(igno),
                 termination::prog_err_id);
        // Type 'C' is handled at once. For the rest, the type of the set in ssltsn decides: 'n'
        // goes to kxniss, 'i' to kxiss, and any other letter stops.
        if (k::sstp(ssno) == 'C') {
            kxssc(igno, errmes);
        } else {
            const std::int32_t small = k::ssltsn(ssno);
            if (small < 1 || small > k::sttp.size())
                stop(rout, errmes, "E-Model table entry out of range (set) for statement " + std::to_string(igno),
                     termination::prog_err_id);
            const char settp = k::sttp(small);
            if (settp == 'n') kxniss(igno, errmes);
            else if (settp == 'i') kxiss(igno, errmes);
            else stop(rout, errmes, std::string("E-Unexpected SETTP: ") + settp, termination::prog_err_id);
        }
    } else if (kind == "tr") {
        kxtrhd("qr", igno, doud, errmes);
    } else {
        stop(rout, errmes, "E-Unexpected ACTP: " + std::string(actp), termination::prog_err_id);
    }
}
