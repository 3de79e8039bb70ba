// The servant side of a master and servant run: its job and set files, stop requests from the
// master, its output file, and the stop request it leaves for the master.
#include <algorithm>
#include <cstdlib>

#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"
#include "sets/set_store.hpp"

namespace {

// Lets a servant read the job and set files its master prepared, write its own output file, and
// exchange stop requests through status files. The paths and the servant's number come from the
// shared mslave state. What is read goes partly to the caller's result and partly to shared tables
// such as cumcol, ssz and stel, whose sizes and counts must be set up beforehand. The header files
// share one path: take a unit, open, move data by four-letter header, close with "keep", hand the
// unit back. Refused input ends in stop, which puts its text in errmes and does not come back.
[[noreturn]] void stop(const char* routine, std::string& errmes, std::string text, std::int32_t cls) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, cls);
    std::abort();  // error_stop does not return for these classes
}

// Takes a new unit and opens an existing header file on it. The helpers' own messages go to a
// local string, so errmes changes only when the open fails and the caller's failure text is put
// there. The caller has to close the file and give the unit back.
std::int32_t open_old_ha(const char* desc, const std::string& name, const char* routine, const char* failure,
                         std::string& errmes) {
    std::int32_t unit = 0;
    std::string em;
    vtuni2("new", unit, desc, em);
    bool ok = false;
    opflpn(unit, vt::trim_right(name), "old", "header", ok, em);
    if (!ok) stop(routine, errmes, failure, termination::user_err_id);
    return unit;
}

// Reads the header as a 1 by 1 integer matrix. errmes is passed on without being looked at here,
// and the value starts at 0.
std::int32_t get_one_int(std::int32_t unit, const char* header, std::string& errmes) {
    vt::array1<std::int32_t> a(1, 0);
    std::string lname;
    getimc(unit, header, a, 1, 1, 1, 1, lname, errmes);
    return a(1);
}

// A 0 or 1 flag of the job file.
bool get_flag(std::int32_t unit, const char* header, const char* refusal, std::string& errmes) {
    // Anything but 0 or 1 stops the run with the caller's refusal text, so a 2 is not taken as
    // true. The stop names KXRJSL, so this helper serves that routine alone.
    const std::int32_t v = get_one_int(unit, header, errmes);
    if (v != 0 && v != 1) stop("KXRJSL", errmes, refusal, termination::prog_err_id);
    return v == 1;
}

}  // namespace

// The action picks the headers that are read: "psp1" and "cmffile" take one each, "ksint" takes
// KSNT and SIDN, and "rest" takes those two and the solution data as well. Fields of r that belong
// to another action keep their old values.
void kxrjsl(std::string_view action, std::int32_t totrow, kxrjsl_result& r, std::string& errmes) {
    vt_callinfo::scope ci("KXRJSL");
    std::string eha, em;
    // Both settings are saved in eha and efo before they are switched off for the reading, so that
    // the end of the routine can put the caller's values back.
    vteha(eha, em);
    vtseha("off", em);
    bool efo = false;
    vtefo(efo, em);
    vtsefo(false, em);
    const std::string act(vt::trim_right(action));
    // The action is checked before the file is opened, so an unknown one stops the run before a
    // unit is taken.
    if (act != "psp1" && act != "cmffile" && act != "ksint" && act != "rest")
        stop("KXRJSL", errmes, "E-Unexpected ACTION: " + act, termination::prog_err_id);
    const std::int32_t unit =
        open_old_ha("SLJIUN", mslave::thisslavejobinfofile, "KXRJSL", "E-Unable to open Slave Job file", errmes);
    std::string lname;
    if (act == "psp1")
        r.masterdopostsimpass1 =
            get_flag(unit, "PSP1", "E-Unexpected integer value for MasterDoPostsimPass1", errmes);
    if (act == "cmffile") {
        vt::array1<std::string> cmf(1);
        getcvc(unit, "MCMF", cmf, 1, 1, 1, 512, lname, errmes);
        // The name is read into a field of 512 characters, so trailing blanks are cut before it is
        // kept as a file name.
        mslave::mastercmffile = std::string(vt::trim_right(cmf(1)));
    }
    if (act == "ksint" || act == "rest") {
        vt::array1<std::int32_t> ks(2, 0);
        getimc(unit, "KSNT", ks, 2, 1, 2, 1, lname, errmes);
        r.ksinttodo = ks(1);
        r.ksintatouse = ks(2);
        double sid[3] = {0.0, 0.0, 0.0};
        // The general reader wants an extent for each possible dimension. All are set to 1 and
        // then the first to 3, which describes a plain vector of three numbers.
        general_v3_io::dims15 dims{}, st{}, cnt{};
        dims.fill(1);
        st.fill(1);
        cnt.fill(1);
        dims[0] = 3;
        cnt[0] = 3;
        general_v3_io::getv3dvc(unit, "SIDN", dims, 3, std::span<double>(sid, 3), 1, st, cnt, false, lname, errmes);
        r.sidone = sid[0];
        r.silen = sid[1];
        r.sitot = sid[2];
    }
    if (act == "rest") {
        r.mastercpdoac = get_flag(unit, "CPDA", "E-Unexpected integer value for MasterCPDOAC", errmes);
        r.lhsnz1 = get_one_int(unit, "LNZ1", errmes);
        vt::array1<std::int32_t> nz(3, 0);
        getimc(unit, "NZBG", nz, 3, 1, 3, 1, lname, errmes);
        r.mmnzmaster = nz(1);
        r.mmnz1master = nz(2);
        r.mmnz2master = nz(3);
        r.use48 = get_flag(unit, "US48", "E-Unexpected value for USE48", errmes);
        using namespace qrinc5;
        const std::int32_t ncol = mmsbt + 1;
        // cumcol is laid out with mmnrow rows a column, so the room needed is mmnrow times ncol
        // even when totrow is smaller. The product is formed in 64 bits because it can pass the
        // 32-bit range.
        if (totrow < 0 || totrow > mmnrow || cumcol.size() < static_cast<std::int64_t>(mmnrow) * ncol)
            stop("KXRJSL", errmes, "E-CUMCOL too small for the master's solution", termination::prog_err_id);
        // With totrow 0 the array still gets one element and the declared row count is still 1,
        // while the count of rows to read stays 0.
        vt::array1<float> c(std::max<std::int64_t>(static_cast<std::int64_t>(totrow) * ncol, 1), 0.0f);
        getrmc(unit, "MSTS", c, std::max(totrow, 1), ncol, totrow, ncol, lname, errmes);
        // The columns are spread from a stride of totrow to one of mmnrow. With totrow 3 and
        // mmnrow 5, row 2 of column 2 moves from c(5) to cumcol(7). Rows of cumcol beyond totrow
        // are not touched.
        for (std::int32_t j = 1; j <= ncol; ++j)
            for (std::int32_t i = 1; i <= totrow; ++i)
                cumcol(i + static_cast<std::int64_t>(j - 1) * mmnrow) = c(i + static_cast<std::int64_t>(j - 1) * totrow);
        kxpiv2lh2::piv2lh2valid = get_flag(unit, "P2L2", "E-Unexpected value for PIV2LH2Valid", errmes);
    }
    clseq(unit, "keep", em);
    // vtunit is given a variable it may change, hence the copy of the const unit number.
    std::int32_t u = unit;
    vtunit("end", u, em);
    vtseha(eha, em);
    vtsefo(efo, em);
}

// Each group of tables is read into local arrays and checked before the shared ones take it. The
// counts numst, numss and numrd are not read from the file: they must already be set and must
// agree with it.
void kxrssl(std::string& errmes) {
    vt_callinfo::scope ci("KXRSSL");
    using namespace kdkxcom1;
    const std::int32_t unit =
        open_old_ha("SLSTUN", mslave::thisslavesetinfofile, "KXRSSL", "E-Unable to open Slave Set file", errmes);
    std::string lname;
    const std::int32_t ns = numst;
    if (ssz.size() < ns || stadd.size() < ns)
        stop("KXRSSL", errmes, "E-Set tables too small for the set file", termination::prog_err_id);
    vt::array1<std::int32_t> sz(std::max(ns, 1), 0), ad(std::max(ns, 1), 0);
    getimc(unit, "SSZ ", sz, std::max(ns, 1), 1, ns, 1, lname, errmes);
    getimc(unit, "ELAD", ad, std::max(ns, 1), 1, ns, 1, lname, errmes);

    std::int32_t n = 0;
    hahmd1(unit, "STEL", n, errmes);
    // Every set's elements must lie in the element names of the file.
    for (std::int32_t s = 1; s <= ns; ++s) {
        // An empty set has no elements to place, so its start is copied later without a check.
        if (sz(s) <= 0) continue;
        // A set starting at 4 with 3 elements uses 4, 5 and 6, and 4 + 3 - 1 = 6 must not pass n.
        // The sum is made in 64 bits so that large values from the file cannot wrap round.
        if (ad(s) < 1 || static_cast<std::int64_t>(ad(s)) + sz(s) - 1 > n) {
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str(" Set number "),
                                   m_str::str_from_int(s));
            stop("KXRSSL", errmes, "E-Set file: set elements beyond STEL", termination::user_err_id);
        }
    }
    for (std::int32_t s = 1; s <= ns; ++s) {
        ssz(s) = sz(s);
        stadd(s) = ad(s);
    }
    qrinc1::tpstel = n;
    // This call precedes the read so that the address, size and width of stel are taken after it.
    kxincp(n, qrinc3::mmel, "MMEL", errmes);
    if (n > 0)
        getcvc(unit, "STEL", qrinc3::stel.data(), qrinc3::stel.size(), qrinc3::stel.width(), 1, qrinc3::stel_width,
               lname, errmes);

    std::int32_t nssmpi4 = 0;
    hahmd1(unit, "SSMP", nssmpi4, errmes);
    const std::int32_t nss = numss;
    // ssmpst needs one entry more than there are subsets: with numss 2 the file supplies three map
    // starts.
    if (ssios.size() < nss || ssmpst.size() < nss + 1)
        stop("KXRSSL", errmes, "E-Subset tables too small for the set file", termination::prog_err_id);
    qrinc6::nssmp = nssmpi4;
    qrinc6::allssm("d", std::max<std::int64_t>(nssmpi4, 1), errmes);
    vt::array1<std::int32_t> mp(std::max(nssmpi4, 1), 0), io(std::max(nss, 1), 0), ms(nss + 1, 0);
    getimc(unit, "SSMP", mp, std::max(nssmpi4, 1), 1, nssmpi4, 1, lname, errmes);
    getimc(unit, "SSIO", io, std::max(nss, 1), 1, nss, 1, lname, errmes);
    getimc(unit, "SSMS", ms, nss + 1, 1, nss + 1, 1, lname, errmes);
    // Map starts (0 for a subset without a map) must lie in the maps, map entries are positions.
    for (std::int32_t i = 1; i <= nss + 1; ++i)
        if (ms(i) < 0 || ms(i) > std::int64_t{nssmpi4} + 1)
            stop("KXRSSL", errmes, "E-Set file: SSMS outside the subset maps", termination::user_err_id);
    for (std::int32_t i = 1; i <= nssmpi4; ++i)
        if (mp(i) < 1) stop("KXRSSL", errmes, "E-Set file: SSMP entry out of range", termination::user_err_id);
    // Copying waits until both the map starts and the map entries have passed their checks.
    for (std::int32_t i = 1; i <= nssmpi4; ++i) qrinc6::ssmp(i) = mp(i);
    for (std::int32_t i = 1; i <= nss; ++i) ssios(i) = io(i);
    for (std::int32_t i = 1; i <= nss + 1; ++i) ssmpst(i) = ms(i);

    if (rdtxor.size() < numrd) stop("KXRSSL", errmes, "E-Read table too small for the set file", termination::prog_err_id);
    vt::array1<std::string> rd(std::max(numrd, 1));
    getcvc(unit, "RDTX", rd, std::max(numrd, 1), 1, numrd, 1, lname, errmes);
    // An entry read as empty is stored as a blank, not as the null character that its first
    // position would give.
    for (std::int32_t i = 1; i <= numrd; ++i) rdtxor(i) = rd(i).empty() ? ' ' : rd(i)[0];
    std::string em;
    clnwhf(unit, "keep", em);
    std::int32_t u = unit;
    vtunit("end", u, em);
}

// Polls for a stop request: the presence of the file is the message, and its text is not read
// here. Helper messages go to em, so a normal return leaves errmes as it was.
void kxslst(bool& slavemuststop, std::string& errmes) {
    vt_callinfo::scope ci("KXSLST");
    if (!mslave::isslave) stop("KXSLST", errmes, "E-Non-servant should not call this routine", termination::prog_err_id);
    std::string em;
    vtflexst(mslave::thisslave_slavestopfile, slavemuststop, em);
    if (!slavemuststop) return;
    vtd1fl(mslave::thisslave_slavestopfile, false, em);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str(" [Servant running KMSTSL="),
                           m_str::str_from_int(mslave::thisslavekmstsl),
                           str(" has been told to stop by the master program.]"));
}

void kxwslo(std::int32_t numcp, std::string& errmes) {
    vt_callinfo::scope ci("KXWSLO");
    (void)numcp;
    std::int32_t unit = 0;
    std::string em;
    vtuni2("new", unit, "SLOUN", em);
    bool ok = false;
    opflpn(unit, vt::trim_right(mslave::thisslaveoutputfile), "new", "header", ok, em);
    if (!ok) stop("KXWSLO", errmes, "E-Unable to open Slave Output file", termination::user_err_id);
    using namespace qrinc5;
    const std::int32_t k = mslave::thisslavekmstsl;
    const std::int32_t nrow = tbcol, ncol = mmsbt + 1;
    // plane is the number of cells one servant's solution takes in mstsol, and servant k starts
    // after k - 1 planes. With dim1_mstsol 4 and ncol 3 a plane has 12 cells, so servant 2 needs
    // mstsol to hold 24.
    const std::int64_t plane = static_cast<std::int64_t>(dim1_mstsol) * ncol;
    if (k < 1 || k > dmstsl || nrow < 0 || nrow > dim1_mstsol || mstsol.size() < plane * k)
        stop("KXWSLO", errmes, "E-MSTSOL does not hold this servant's solution", termination::prog_err_id);
    vt::array1<float> sol(std::max<std::int64_t>(static_cast<std::int64_t>(nrow) * ncol, 1), 0.0f);
    // Packs the rows in use, dropping the gap between nrow and dim1_mstsol. With nrow 3 in the
    // sizes above, row 1 of column 2 for servant 2 goes from mstsol(17) to sol(4).
    for (std::int32_t j = 1; j <= ncol; ++j)
        for (std::int32_t i = 1; i <= nrow; ++i)
            sol(i + static_cast<std::int64_t>(j - 1) * nrow) =
                mstsol(i + static_cast<std::int64_t>(j - 1) * dim1_mstsol + plane * (k - 1));
    putrm(unit, "MSTS", sol, std::max(nrow, 1), ncol, nrow, ncol, "MSTSOL results from servant", errmes);
    // The three ratios are told apart by position alone, so their order is part of the file's
    // format.
    vt::array1<float> rr(3, 0.0f);
    rr(1) = kxbas1::maxresidrat1wholesim;
    rr(2) = kxbas1::maxresidrat2wholesim;
    rr(3) = kxbas1::maxresidrat3wholesim;
    putrm(unit, "MXRR", rr, 3, 1, 3, 1, "MaxResidRatxWholeSim results (x=1,2,3) from servant", errmes);
    clnwhf(unit, "keep", em);
    vtunit("end", unit, em);
}

void kxcmsf(std::string_view stopreason, std::string& errmes) {
    vt_callinfo::scope ci("KXCMSF");
    const std::string reason(vt::trim_right(stopreason));
    if (reason != "fatal" && reason != "outrange")
        stop("KXCMSF", errmes, "E-Unexpected StopReason: " + reason, termination::prog_err_id);
    // "fatal" sends the text now in errmes, while "outrange" sends the word itself. The line is a
    // copy made before errmes is handed to write_status_file, which is free to change it.
    const std::string line = reason == "fatal" ? std::string(vt::trim_right(errmes)) : reason;
    // A master-stop file that cannot be created is passed over: the error stop goes on.
    mslave_methods::write_status_file("MASTSF", mslave::thisslave_masterstopfile, line, errmes);
}
