// kxsim_vt::kxsim_opt: the linear system of one step of a simulation, from the equation matrix
// to the solutions of every right-hand side, and kxsim_vt::output_sim_info.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "closure/run_state.hpp"
#include "closure/shocks.hpp"
#include "cmdfile/cplog.hpp"
#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/kxdebg.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "linearsolution/equation_scaling.hpp"
#include "linearsolution/equations_matrix.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "linearsolution/lhs_matrix.hpp"
#include "linearsolution/lu_file.hpp"
#include "linearsolution/rhs_columns.hpp"
#include "linearsolution/rhs_solution.hpp"
#include "linearsolution/solution_blocks.hpp"
#include "linearsolution/work_records.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxmnz.hpp"
#include "memory/kxrun1.hpp"
#include "memory/memory_estimates.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "platform/large_pages.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/ma48a_clean.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "sparselu/ma48bg.hpp"

namespace {

using m_str::str_from_int;
using m_str::str_from_re;

using vt_output::say;

// A fatal stop of the driver; false when it returned (the caller then returns at once).
bool stop(std::string_view text, std::int32_t cls, std::string& errmes) {
    // The text goes into errmes before the stop, so a caller still finds it there if error_stop
    // returns.
    errmes = text;
    termination::error_stop("KXSIM_VT", errmes, cls);
    return false;
}

// The first letter decides: a text starting with E ends the step, while the W- warning set by
// checks does not count as a stop.
bool stopped(const std::string& errmes) { return !errmes.empty() && errmes[0] == 'E'; }

// Column number of every entry of a matrix sorted by columns: icn(k) = j for k in column j.
void refill_columns(std::int32_t ncol, const std::int32_t* colptr, std::int32_t* icn) {
    // The pointers are 1-based and a column ends just before the next one starts. With colptr 1,
    // 3, 3, 6, entries 1 and 2 get column 1, column 2 is empty and entries 3 to 5 get column 3.
    for (std::int32_t j = 1; j <= ncol; ++j)
        for (std::int32_t k = colptr[j - 1]; k < colptr[j]; ++k) icn[k - 1] = j;
}

// Grows a working array to n elements, asking for its storage in large pages first: the
// arrays span the whole nonzero storage, and storage brought in by pages of 4 KiB costs more
// than setting it.
template <typename T>
void grow_in_large_pages(vt::array1<T>& v, std::int64_t n) {
    if (v.size() >= n) return;
    // The order matters: reserving gives the address without setting the elements, the large-page
    // request is made on that untouched room, and only then does resize write to it.
    v.vec().reserve(static_cast<std::size_t>(n));
    vtkern::prefer_large_pages(v.data(), v.vec().capacity() * sizeof(T));
    v.resize(n);
}

// The working arrays of the equation matrix hold the nonzero storage's lengths, or as many of
// them as the entries the step puts in them when it knows these (entries not negative). They
// only grow: what is in them stays.
void size_equation_matrix(std::int64_t entries = -1) {
    auto& m = kxsim_vt::eqmat;
    const auto length = [entries](std::int32_t room) {
        // With room for 1000000 entries and 2500 declared, the length is 2500; with -1 it is the
        // full 1000000. A count above the room is cut to the room.
        return entries < 0 ? std::int64_t(room) : std::min<std::int64_t>(room, entries);
    };
    // Each array follows its own storage length: values mmnz1, rows mmnz, columns mmnz2. The three
    // can differ, so a count has to be tested against each of them.
    grow_in_large_pages(m.a, length(kxmnz::mmnz1));
    grow_in_large_pages(m.irn, length(kxmnz::mmnz));
    grow_in_large_pages(m.icn, length(kxmnz::mmnz2));
}

// The entries of the equation matrix on a header-array Equations file, as the headers of its
// values and rows declare them (their reader checks them against the nonzero storage); -1 for
// a file of another form or headers the reader does not take as vectors. The step's arrays then
// take only the pages the entries need instead of the whole storage's.
std::int64_t entries_declared(std::int32_t unit, std::string& errmes) {
    std::string form;
    vtflwt("rd", unit, form, errmes);
    // The caller takes -1 as "not known" and sizes the arrays by the whole storage.
    if (form != "ha") return -1;
    std::int64_t most = 0;
    for (const std::string_view header : {"NONZ", "RPOS"}) {
        // A header the reader would stop on is left for it to report in its own place.
        if (!har_files::file_has_header(unit, header, "DATA")) return -1;
        std::vector<std::int32_t> dims;
        vt_header_interface::get_header_info(unit, header, std::nullopt, nullptr, &dims);
        std::int64_t count = 1;
        for (const std::int32_t d : dims) {
            if (d < 0) return -1;
            count *= d;
            // Testing after each factor keeps the product inside 64 bits: both factors are below
            // 2^31 when they are multiplied. Dimensions 1 and 5000 give 5000.
            if (count > INT32_MAX) return -1;
        }
        // The larger of the two counts is kept, so that values and rows both fit if the headers
        // disagree.
        most = std::max(most, count);
    }
    return most;
}

// The left-hand side between the nonzero storage and the working arrays (n entries).
void lhs_to_storage(std::int32_t n) {
    auto& m = kxsim_vt::eqmat;
    // Despite its name, bytes is a number of entries; each copy multiplies it by its element size.
    // A negative n copies nothing. The caller has to have tested n against the three storage
    // lengths.
    const auto bytes = static_cast<std::size_t>(std::max(n, 0));
    std::memcpy(kxmnz::eqcoef.data(), m.a.data(), bytes * sizeof(float));
    std::memcpy(kxmnz::eqrow.data(), m.irn.data(), bytes * sizeof(std::int32_t));
    std::memcpy(kxmnz::eqcol.data(), m.icn.data(), bytes * sizeof(std::int32_t));
}
// The reverse copy does not size the working arrays, so size_equation_matrix has to run before it.
void lhs_from_storage(std::int32_t n) {
    auto& m = kxsim_vt::eqmat;
    const auto bytes = static_cast<std::size_t>(std::max(n, 0));
    std::memcpy(m.a.data(), kxmnz::eqcoef.data(), bytes * sizeof(float));
    std::memcpy(m.irn.data(), kxmnz::eqrow.data(), bytes * sizeof(std::int32_t));
    std::memcpy(m.icn.data(), kxmnz::eqcol.data(), bytes * sizeof(std::int32_t));
}

template <typename T, typename S>
void copy_into(vt::array1<T>& dst, const S& src, std::int64_t n) {
    // The destination only grows; a longer one keeps its tail beyond n. The source has to hold n
    // elements, as that is not tested here.
    if (dst.size() < n) dst.resize(n);
    std::memcpy(dst.data(), src.data(), static_cast<std::size_t>(std::max<std::int64_t>(n, 0)) * sizeof(T));
}
template <typename T, typename S>
void copy_back(S& dst, const vt::array1<T>& src, std::int64_t n) {
    // The count is cut to what the source holds, but not to the room in dst: for n = 100 and a
    // source of 80, 80 elements are copied.
    std::memcpy(dst.data(), src.data(),
                static_cast<std::size_t>(std::min<std::int64_t>(std::max<std::int64_t>(n, 0), src.size())) * sizeof(T));
}

// The decomposition as the pivot work file takes it: the factor storage through whole arrays.
kxsim_vt::pwk_arrays pwk_view(vt::array1<std::int32_t>& prow, vt::array1<std::int32_t>& pcol,
                              vt::array1<float>& pval) {
    // The result holds pointers to the caller's three arrays and to the run's stores, so it may be
    // used only while those arrays live and are not replaced.
    kxsim_vt::pwk_arrays arr;
    arr.eqrow = &prow;
    arr.eqcol = &pcol;
    arr.eqcoef = &pval;
    arr.ikeep1 = &qrinc5::ikeep1;
    arr.rscal = &qrinc5::rscal;
    arr.cscal = &qrinc5::cscal;
    arr.mmnz48 = kxmnz::mmnz48;
    arr.mmnz2 = kxmnz::mmnz2;
    // The length passed on is the smaller of the declared and the actual one, so a store allocated
    // shorter than declared is not overrun.
    arr.dkeep1 = static_cast<std::int32_t>(std::min<std::int64_t>(qrinc5::dkeep1, qrinc5::ikeep1.size()));
    arr.dscal = static_cast<std::int32_t>(std::min<std::int64_t>(qrinc5::dscal, qrinc5::rscal.size()));
    return arr;
}

// The state of one call of kxsim_opt. It refers to the caller's arguments and error text rather
// than owning them, and it is kept over a repeated attempt, so attempt has to set again whatever
// depends on the storage.
struct step_state {
    kxsim_vt::step_args& a;
    std::string& errmes;
    // True in the first step of the first calculation of a subinterval, whichever subinterval it
    // is; tests that mean the start of the run add ksint == 1.
    const bool firstcalcinsint;
    const bool veryfirststep;
    std::string shrdhd = "SHOC";
    // lhsnz counts the entries of the left-hand side, not of the equation matrix, whose count is
    // kxmnz::eqnz.
    std::int32_t lhsnz = 0, lhnzor = 0;
    bool uselu = false;
    float cntl[5] = {};
    // info[3] carries the extent of the factors between routines: it is set by the factorisation
    // or from an old LU file, and written out with saved factors.
    std::int32_t icntl[9] = {}, info[12] = {};
    float error[3] = {};
    bool luse48 = false;
    std::int32_t lunzf = 0;

    step_state(kxsim_vt::step_args& args, std::string& e)
        : a(args),
          errmes(e),
          firstcalcinsint(args.kstepa == 1 && kxrun1::kmstsl == 1),
          veryfirststep(args.kstepa == 1 && kxrun1::kmstsl == 1 && args.ksinta == 1) {}

    const lhs_label_tables& tables() const {
        // The empty tables are static so that the returned reference stays valid when the caller
        // gave none.
        static const lhs_label_tables none;
        return a.tables ? *a.tables : none;
    }

    // What attempt leaves to be done: factorise and then solve, solve with factors already in
    // storage, start over in larger storage, or leave because the step is finished or has failed.
    enum class next { factorise, solve, again, leave };
    next attempt();
    bool old_lu_check();
    bool condensed_lists();
    bool read_equations();
    bool read_equations_work_file();
    bool form_rhs();
    bool lhs_formed_by_caller();
    bool lhs_from_equations();
    bool prepare_lhs();
    next old_lu_file();
    bool factorise();
    bool solve();
    void checks();
    void first_step_shocks();
};

// Whether the old LU file holds a record (sequential form) or header (header-array form; the
// scaling factors stand under "RSCL" there) of this name.
bool lu_file_has(std::string_view tag, std::string& errmes) {
    std::string form;
    // The form is read from the start of the file, and the unit is rewound once more below so that
    // the search also covers the first records.
    vtrew(kxun1::envun, errmes);
    vtflwt("rd", kxun1::envun, form, errmes);
    if (form == "ha") return har_files::file_has_header(kxun1::envun, tag == "SCAL" ? "RSCL" : tag);
    std::string tempch(4, ' ');
    bool found = false;
    vtrew(kxun1::envun, errmes);
    psfils(kxun1::envun, tag, tempch, found, errmes);
    return found;
}

bool step_state::old_lu_check() {
    // The error text is looked at before found, since a failed read would otherwise be reported as
    // a file of the wrong kind.
    bool found = lu_file_has("MA48", errmes);
    if (stopped(errmes)) return false;
    if (!found) {
        say(" %% Old LU file is not from MA48. So please adjust");
        say("    \"M28\" flag in from your Command file and rerun this.");
        return stop("E-LU not from MA48", termination::user_err_id, errmes);
    }
    found = lu_file_has("SCAL", errmes);
    if (stopped(errmes)) return false;
    if (found && !a.scaleq) say("\\\\n Scaling the equations since this was done when producing the LU file.)\\\\n");
    if (!found && a.scaleq) say("\\\\n Not scaling the equations since this happened when producing the LU file.\\\\n");
    // The file overrides the user's choice: factors of a scaled matrix fit only a left-hand side
    // scaled as well. old_lu_file later tests that the factors it reads agree with this value.
    a.scaleq = found;
    return true;
}

bool step_state::condensed_lists() {
    // ncv counts the variables kept, ncstn the subscripts written, and stnsk the subscripts of the
    // full list already passed.
    std::int32_t ncv = 0, ncstn = 0, stnsk = 0;
    for (std::int32_t i = 1; i <= kdkxcom1::numvc; ++i) {
        if (kdkxcom1::vcstat(i) == 'c') {
            ++ncv;
            if (ncv > qrinc1::cvcnin.size()) {
                incpar(ncv, static_cast<std::int32_t>(qrinc1::cvcnin.size()), "MMNCVC", errmes);
                return false;
            }
            // With counts 2, 3, 1 and statuses 'c', other, 'c', cvcnin becomes 2, 1 and cvcstn
            // takes subscripts 1, 2 and 6 of the full list.
            qrinc1::cvcnin(ncv) = kdkxcom1::vcnind(i);
            for (std::int32_t j = 1; j <= kdkxcom1::vcnind(i); ++j) {
                ++ncstn;
                // Both the declared limit and the actual length are tested before the write, as
                // either may be the smaller.
                if (ncstn > qrinc1::dcvcsn || ncstn > qrinc1::cvcstn.size())
                    return stop("E-DCVCSN error", termination::prog_err_id, errmes);
                if (stnsk + j > qrinc1::vcstn.size())
                    return stop("E-DCVCSN error", termination::prog_err_id, errmes);
                qrinc1::cvcstn(ncstn) = qrinc1::vcstn(stnsk + j);
            }
        }
        // The offset moves on for variables that are left out too; otherwise the next kept
        // variable would take their subscripts.
        stnsk += kdkxcom1::vcnind(i);
    }
    return true;
}

bool step_state::read_equations() {
    // A redone first step re-reads the matrix from the run's Equations file when it has one; a run
    // without one has the matrix from its caller, who works it out again from the same values.
    if (!(kxrun1::ksint == 1 && a.kstepa == 1 &&
          (a.usoebc || (kxrun1::kmstsl == 1 && a.rustp1 && !a.rhonew && kxlg1::eqsop)))) {
        // The matrix is already in the working arrays or comes later from the work file. Growing
        // them keeps their contents, so this does no harm to a matrix formed by the caller.
        size_equation_matrix();
        return true;
    }
    // Looking up the headers moves the position in the file, so the rewind has to come after it
    // and before rdeq4.
    size_equation_matrix(entries_declared(kxun1::eqsun, errmes));
    vtrew(kxun1::eqsun, errmes);
    rdeq4_limits lim;
    // These limits keep the reader inside the stores: columns and rows by the run's dimensions,
    // entries by the nonzero storage.
    lim.mmvnme = qrinc1::numcvc;
    lim.mmtote = qrinc5::mmnrow;
    lim.llicn = kxmnz::mmnz1;
    lim.llirn = kxmnz::mmnz;
    lim.mmtcol = qrinc5::mmncol;
    rdeq4_model mod;
    rdeq4(kxun1::eqsun, lim, 1, 1, mod, kxsim_vt::eqmat.a, kxsim_vt::eqmat.irn, qrinc5::colptr, errmes);
    if (stopped(errmes)) return false;
    const auto tcol1 = static_cast<std::int32_t>(mod.totnum);
    if (kxrun1::kmstsl == 1) {
        qrinc1::totrow = mod.nequat;
        qrinc1::totcol = tcol1;
        kxmnz::eqnz = mod.totnz;
    } else {
        if (qrinc1::totrow != mod.nequat) return stop("TOTROW is not equal TROW1", termination::prog_err_id, errmes);
        if (qrinc1::totcol != tcol1) return stop("TOTCOL is not equal TCOL1", termination::prog_err_id, errmes);
    }
    // The closure lists were built for numcvc variables, so a matrix with another number of them
    // cannot be matched to them.
    if (qrinc1::numcvc != mod.nvar) return stop("NUMCVC is not equal NCVC1", termination::prog_err_id, errmes);
    return true;
}

// The equation matrix of a redone first step, entry by entry from the equations work file.
bool step_state::read_equations_work_file() {
    // This applies to a redone first step whose matrix is neither new from the caller nor formed
    // by it: rhonew and rustp1 are both set.
    if (!(a.rhonew && firstcalcinsint && a.rustp1)) return true;
    vtrew(kxun1::ewkun, errmes);
    if (a.strhnz > kxmnz::mmnz || a.strhnz > kxmnz::mmnz1 || a.strhnz > kxmnz::mmnz2 || a.strhnz < 0)
        return stop("E-STRHNZ exceeds MMNZ", termination::prog_err_id, errmes);
    // The count has just been tested against the three storage lengths, so the arrays get room for
    // all strhnz entries and the loop may index them directly.
    size_equation_matrix(a.strhnz);
    auto& m = kxsim_vt::eqmat;
    std::string rec;
    for (std::int32_t i = 1; i <= a.strhnz; ++i) {
        if (!linsol_records::read_record("KXSIM_VT", kxun1::ewkun, rec, 12, errmes)) return false;
        // A record is 12 bytes: a 4-byte real value, then a 4-byte row and a 4-byte column.
        // Copying the bytes avoids reading numbers at unaligned addresses.
        float v = 0;
        std::int32_t r = 0, c = 0;
        std::memcpy(&v, rec.data(), 4);
        std::memcpy(&r, rec.data() + 4, 4);
        std::memcpy(&c, rec.data() + 8, 4);
        // Row and column are tested before they are stored, because the sort below uses the column
        // as an index and the right-hand side is added up by row.
        if (r < 1 || r > qrinc1::totrow || c < 1 || c > qrinc1::totcol) {
            errmes = "E-Entry of the equations work file outside the matrix";
            termination::error_stop("KXSIM_VT", errmes, termination::read_err_id, 0, kxun1::ewkun);
            return false;
        }
        m.a(i) = v;
        m.irn(i) = r;
        m.icn(i) = c;
    }
    if (qrinc5::colptr.size() < std::int64_t(qrinc1::totcol) + 1)
        return stop("E-STRHNZ exceeds MMNZ", termination::prog_err_id, errmes);
    // The work file may hold entries in mixed order, while the later steps find a column through
    // colptr; mc20a sorts by column and sets the column starts.
    mc20a(qrinc1::totcol, a.strhnz, m.a.data(), m.irn.data(), qrinc5::colptr.data(), m.icn.data(), 0);
    // The sort sets one start per column; the closing pointer is added here so that the last
    // column ends like the others. With 7 entries it is 8.
    qrinc5::colptr(qrinc1::totcol + 1) = a.strhnz + 1;
    return true;
}

bool step_state::form_rhs() {
    // The entries of this step lie inside the matrix: a row beyond the equations (sizes taken from
    // a damaged table file) stops here, before anything is added up by row. A column's entries are
    // those from its pointer up to the next column's (none when that is not larger). A caller that
    // formed both sides itself (lhrhdn) leaves nothing here to add up.
    if (!a.lhrhdn) {
        const std::int64_t nz = kxmnz::eqnz, ncol = qrinc1::totcol;
        const auto& irn = kxsim_vt::eqmat.irn;
        const auto& cp = qrinc5::colptr;
        // The test that ncol + 1 pointers exist comes first, as the loop reads cp(c + 1) for the
        // last column.
        bool inside = nz >= 0 && nz <= irn.size() && nz <= kxsim_vt::eqmat.a.size() && ncol >= 0 && ncol + 1 <= cp.size();
        for (std::int64_t c = 1; inside && c <= ncol; ++c) {
            const std::int64_t p0 = cp(c), p1 = cp(c + 1);
            if (p1 <= p0) continue;
            // For pointers 4 and 6 the entries are 4 and 5, so nz has to be at least 5. This is
            // settled before the rows at those positions are read.
            inside = p0 >= 1 && p1 - 1 <= nz;
            for (std::int64_t p = p0; inside && p < p1; ++p) inside = irn(p) >= 1 && irn(p) <= qrinc1::totrow;
        }
        if (!inside) return stop("E-Equation entries outside the matrix", termination::prog_err_id, errmes);
    }
    kxsim1_step st;
    // kxsim1 gets the run's counters and switches through this structure; the arrays it works on
    // come through rhs_system_of_run.
    st.lhrhdn = a.lhrhdn;
    st.rustp1 = a.rustp1;
    st.kstep = kxrun1::kstep;
    st.kstepa = a.kstepa;
    st.kmstsl = kxrun1::kmstsl;
    st.nmstsl = a.nmstsl;
    st.mstsl = a.mstsl;
    st.nstep = a.nstep;
    st.ksint = kxrun1::ksint;
    st.nsint = kxrun1::nsint;
    st.method = qrinc1::method;
    st.swkun = kxun1::swkun;
    st.axtun = kxun1::axtun;
    st.newtan = a.newtan;
    st.cpdoac = cplog1::cpdoac;
    st.autacc = a.autacc;
    st.sidone = a.sidone;
    st.silen = a.silen;
    st.debg = &kxdebg::debg;
    st.passkind = a.passkind;
    rhs_system s = rhs_system_of_run(kxsim_vt::eqmat.a, kxsim_vt::eqmat.irn, qrinc5::colptr);
    kxsim1(st, s, errmes);
    // The number of shocks is handed back to the run's store, where first_step_shocks and later
    // routines look for it.
    qrinc5::tshock = s.tshock;
    return !stopped(errmes);
}

bool step_state::lhs_formed_by_caller() {
    const std::int32_t n = qrinc1::totrow;
    // When the caller has formed both sides, eqnz counts the left-hand side in the nonzero storage
    // and not a whole equation matrix.
    lhsnz = kxmnz::eqnz;
    // The count is tested against each storage length before lhs_from_storage copies that many
    // entries.
    if (lhsnz < 0 || lhsnz > kxmnz::mmnz || lhsnz > kxmnz::mmnz1 || lhsnz > kxmnz::mmnz2)
        return stop("E-MMNZ,1,2/LHSNZ problem", termination::prog_err_id, errmes);
    if (kxrun1::ksint == 1 && firstcalcinsint)
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               "\\\\n  (Total number of endogenous variables is ", str_from_int(n), ".)");
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           "  (Total number of nonzero entries \\\\n   in the left hand side matrix is ",
                           str_from_int(lhsnz), ".)");
    size_equation_matrix();
    lhs_from_storage(lhsnz);
    auto& m = kxsim_vt::eqmat;
    // With automatic accuracy the entries are put in column order here; otherwise the caller's
    // order is kept.
    if (a.autacc) {
        if (qrinc5::colptr.size() < std::int64_t(n) + 1)
            return stop("E-MMNZ,1,2/LHSNZ problem", termination::prog_err_id, errmes);
        mc20a(n, lhsnz, m.a.data(), m.irn.data(), qrinc5::colptr.data(), m.icn.data(), 0);
        qrinc5::colptr(n + 1) = lhsnz + 1;
        // The sort does not leave usable column numbers in icn, so they are written again from the
        // pointers before eqrcz2 reads them.
        refill_columns(n, qrinc5::colptr.data(), m.icn.data());
    }
    // The row and column sizes are those of the order of the matrix (the flags are per row).
    eqrcz2_flags flags;
    eqrcz2(n, n, "lhs", lhsnz, m.a.data(), m.irn.data(), m.icn.data(), tables(), n + 2, n + 2, flags, errmes);
    if (stopped(errmes)) return false;
    // A row or column without entries makes the matrix singular whatever the values are, so the
    // step stops before any factorisation is tried.
    if (flags.rowne || flags.rowaez || flags.colne || flags.colaez) {
        say("\\\\n  The LHS Matrix must be singular because\\\\n   at least one row or column contains no entries.");
        vtmanref::manreftt("vtd1.2.13.2", "[See section 2.13.2 of VTD-1.]", errmes);
        vtmanref::manreftt("vtd3.15.1", "[See section 15.1 of VTD-3.]", errmes);
        vtmanref::manreftt("vtd3.15.2", "[See section 15.2 of VTD-3.]", errmes);
        say("  See above for detailed information about the row(s)");
        say("  and/or column(s) which show these problems.");
        // The flag is set before the stop, so that it stands even if the stop does not return.
        kxsin1::lhsing = true;
        return stop("E-One row or column of LHS Matrix has no entries", termination::user_err_id, errmes);
    }
    return true;
}

bool step_state::lhs_from_equations() {
    // znflhm gets the matrix in eqmat and leaves the left-hand side in the same arrays, so the
    // equation coefficients have to be used for the right-hand side before this.
    znflhm_args z;
    z.caller = "kx";
    z.nvar = qrinc1::numcvc;
    z.vectle = &qrinc1::cvcncp;
    z.nequat = qrinc1::totrow;
    z.orendc = &qrinc1::endcmp;
    z.torndl = qrinc5::tndlst;
    z.orendl = &qrinc5::endlst;
    // Row and column sizes that fit the order of the matrix (the empty-row check needs two more).
    z.drowp = qrinc5::mmnrow + 2;
    z.dcolp = qrinc5::mmncol + 2;
    z.labels = &tables();
    std::int64_t nz = 0;
    std::int32_t nendog = 0;
    auto& m = kxsim_vt::eqmat;
    znflhm(z, m.a, m.irn, m.icn, qrinc5::colptr, nz, nendog, errmes);
    if (stopped(errmes)) return false;
    // The count comes back in 64 bits, while the rest of the step works with 32-bit counts.
    lhsnz = static_cast<std::int32_t>(nz);
    return true;
}

bool step_state::prepare_lhs() {
    const std::int32_t n = qrinc1::totrow;
    auto& m = kxsim_vt::eqmat;
    // This keeps the count of the left-hand side as it was formed, beside lhsnz.
    lhnzor = lhsnz;
    if (a.ludecomposetranspose) {
        // Swapping the indices forms the transpose: an entry at row 2, column 5 moves to row 5,
        // column 2. The list is then no longer in column order, so it is sorted and the pointers
        // and columns are made again.
        for (std::int32_t i = 1; i <= lhsnz; ++i) std::swap(m.irn(i), m.icn(i));
        mc20a(n, lhsnz, m.a.data(), m.irn.data(), qrinc5::colptr.data(), m.icn.data(), 0);
        qrinc5::colptr(n + 1) = lhsnz + 1;
        refill_columns(n, qrinc5::colptr.data(), m.icn.data());
        say(" [Have formed transpose of LHS matrix.]");
    }
    // Scaling comes after the transposing, so rscal and cscal belong to the rows and columns of
    // the matrix that is factorised.
    if (a.scaleq) {
        kxsim2(kxdebg::debg, n, lhsnz, a.kstepa, kxrun1::kmstsl, a.ksinta, qrinc5::rscal, qrinc5::cscal, m.a, m.irn,
               m.icn, qrinc5::simrw, errmes);
        if (stopped(errmes)) return false;
    }
    // The factorisation needs room for twice the entries: 1500 entries ask for 3000 in each
    // storage array. The product is taken in 64 bits because doubling a large 32-bit count could
    // overflow.
    const std::int64_t twice = 2 * std::int64_t(lhsnz);
    if (twice > kxmnz::mmnz || twice > kxmnz::mmnz1 || twice > kxmnz::mmnz2)
        return stop("E-MMNZ,1,2/LHSNZ problem", termination::prog_err_id, errmes);
    // The storage copy will be overwritten by the factors. The copy left in eqmat is what
    // old_lu_file compares an old file with.
    lhs_to_storage(lhsnz);
    return true;
}

step_state::next step_state::old_lu_file() {
    // An old LU file serves the first step of the run alone, as later left-hand sides have other
    // values.
    if (!(kxrun1::ksint == 1 && kxrun1::kmstsl == 1)) {
        stop("E-USELU should not be true", termination::prog_err_id, errmes);
        return next::leave;
    }
    if (!a.usoebc) {
        stop("E-Expect USOEBC true for ZNRNLU", termination::prog_err_id, errmes);
        return next::leave;
    }
    // This reads the description only: the method and the number of stored entries, enough to
    // choose the storage before the factors are read.
    znrnlu(kxun1::envun, luse48, lunzf, errmes);
    if (stopped(errmes)) return next::leave;
    if (!luse48) {
        stop("E-LU must be done with ma48 to use new vortane routines", termination::user_err_id, errmes);
        return next::leave;
    }
    // The count comes from the file: no larger than a factorization of this order can store.
    if (lunzf < 1 || lunzf > ma48b_storage_bound(qrinc1::totrow, lhsnz)) {
        stop("E-Inconsistent factor description on LU file", termination::user_err_id, errmes);
        return next::leave;
    }
    // The need is noted even when the present storage is large enough, so the minimum never drops
    // below what this file takes.
    znnz2::minnz = std::max(znnz2::minnz, lunzf);
    znnz2::minnz1 = std::max(znnz2::minnz1, lunzf);
    if (lunzf > kxmnz::mmnz || lunzf > kxmnz::mmnz1) {
        if (kxmnz::numnwalnz > 0) {
            // The storage was made for this file once already.
            stop("E-MMNZ,1,2/LHSNZ problem", termination::prog_err_id, errmes);
            return next::leave;
        }
        nwnz::nwmnz = nwnz::nwmnz1 = lunzf;
        kxmnz::allmnz("e", nwnz::nwmnz, nwnz::nwmnz1, errmes);
        if (stopped(errmes)) return next::leave;
        // The room for factors is limited by the shorter of the row and value arrays, so it is
        // worked out again after every new allocation.
        kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
        ++nwnz::nmnzal;
        ++kxmnz::numnwalnz;
        kxtmem(a.autacc, kxrun1::nsint, qrinc1::pgdsim, false, kxmnz::mmnz, kxmnz::mmnz1, kxmnz::mmnz2,
               kxnzbg::mmnzbig, kxnzbg::mmnz1big, kxnzbg::mmnz2big, a.use48, kxnzbg::lhsnzbig,
               static_cast<std::int32_t>(kxdebg::debg.size()), kxdebg::debg, errmes);
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               "\\\\n (Redoing simulation with MMNZ allocation number ",
                               str_from_int(kxmnz::numnwalnz), ".)\\\\n");
        // The left-hand side was in the storage that has just been replaced, so the step is done
        // again from its start. numnwalnz is now above 0, and a second shortage stops the run.
        return next::again;
    }
    // Read through whole arrays, then into the nonzero storage.
    std::array<std::int32_t, 2> idisp{0, 0};
    // The temporary arrays are as long as the storage they are copied to, so copy_back cannot
    // write past its end.
    vt::array1<float> fa(kxmnz::mmnz1);
    vt::array1<std::int32_t> ficn(kxmnz::mmnz2), firn(kxmnz::mmnz48);
    znrlu_arrays arr;
    arr.a = &fa;
    arr.icn = &ficn;
    arr.irn = &firn;
    arr.ikeep1 = &qrinc5::ikeep1;
    arr.rscal = &qrinc5::rscal;
    arr.cscal = &qrinc5::cscal;
    arr.llicn = kxmnz::mmnz1;
    arr.name1 = "MMNZ1";
    arr.dkeep1 = static_cast<std::int32_t>(std::min<std::int64_t>(qrinc5::dkeep1, qrinc5::ikeep1.size()));
    arr.mmnz48 = kxmnz::mmnz48;
    arr.mmtend = static_cast<std::int32_t>(std::min<std::int64_t>(qrinc5::dscal, qrinc5::rscal.size()));
    arr.name2 = "DSCAL";
    bool use48 = true, lscleq = false;
    znrlu(kxun1::envun, "all", qrinc1::totrow, idisp, arr, use48, lscleq, 1, lhsnz, errmes);
    if (stopped(errmes)) return next::leave;
    // From here on the nonzero storage holds factors instead of the left-hand side, as it does
    // after a factorisation.
    copy_back(kxmnz::eqcoef, fa, kxmnz::mmnz1);
    copy_back(kxmnz::eqcol, ficn, kxmnz::mmnz2);
    copy_back(kxmnz::eqrow, firn, kxmnz::mmnz48);
    // solve and the writers of factor files look for the extent of the factors in info[3], so a
    // file read has to fill it as a factorisation would.
    info[3] = idisp[1];
    if (lscleq != a.scaleq) {
        stop("E-Expect LSCLEQ=SCALEQ", termination::prog_err_id, errmes);
        return next::leave;
    }
    const auto& m = kxsim_vt::eqmat;
    // The factors are compared with the left-hand side of this run, kept in eqmat with the same
    // transposing and scaling. Factors of another matrix would give wrong solutions without any
    // error.
    if (!lu_file_lhs_matches(qrinc1::totrow, lhsnz, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), qrinc5::ikeep1.data(),
                             m.a.data(), m.irn.data(), m.icn.data())) {
        say("\\\\n %% Cannot use this LU file since the LHS matrix when\\\\n  LU decomp was calculated is different "
            "from the \\\\n   current LHS matrix (another closure, other equations or other data).\\\\n");
        say(" Old LU file is");
        vtiefn(0, kxun1::envun, " ", errmes);
        stop("E-LHS mismatch on LU file", termination::user_err_id, errmes);
        return next::leave;
    }
    // With automatic accuracy the file stays open during the first subinterval, where a step may
    // be redone; attempt closes it in the next one.
    if (!a.autacc) {
        clseq(kxun1::envun, "keep", errmes);
        kxlg1::luop = false;
    }
    return next::solve;
}

step_state::next step_state::attempt() {
    // The header name depends on the kind of run and is needed later, when first_step_shocks looks
    // for the shocks.
    shrdhd = cplog1::cpdoac ? "SHCI" : "SHOC";
    nwnz::nwalnz = false;
    // The check has to come before the matrix is formed, because it may change scaleq, which
    // prepare_lhs follows.
    if (firstcalcinsint && kxrun1::ksint == 1 && kxlg1::luop && !old_lu_check()) return next::leave;
    if (a.autacc && kxrun1::ksint > 1 && kxlg1::luop) {
        clseq(kxun1::envun, "keep", errmes);
        kxlg1::luop = false;
    }
    // The controls go back to their defaults on each attempt, so settings changed in an earlier
    // one do not carry over.
    ma48i(cntl, icntl);
    ++a.newtcn;
    // The counter gives the number of the correction in a row: a usual step sets it to 0, and the
    // corrections after it count 1, 2 and so on.
    if (a.newtan != newton_shocks::correction_only) a.newtcn = 0;
    if (a.autacc && veryfirststep) kxpiv2lh2::piv2lh2valid = false;
    if (a.kstepa == 1 && kxrun1::kmstsl > 1) {
        // The first step of a later calculation was solved with the first calculation.
        const std::int64_t ld = qrinc5::mmnrow, lb = qrinc5::mbncol;
        // One calculation's solutions take mmsbt + 1 columns of lb values. For the second
        // calculation, column j = 1 starts at slab + lb.
        const std::int64_t slab = lb * (qrinc5::mmsbt + 1);
        const std::int32_t n = qrinc1::totrow, ncol = qrinc5::nsubto + 1;
        // The two arrays have different column lengths, ld and lb, so n has to fit both; the
        // totals are tested as well before anything is copied.
        if (n > ld || n > lb || kxrun1::kmstsl > 3 || qrinc5::mstsol.size() < slab * kxrun1::kmstsl ||
            qrinc5::cumcol.size() < ld * ncol) {
            stop("E-Right-hand sides of the step outside their arrays", termination::prog_err_id, errmes);
            return next::leave;
        }
        for (std::int32_t j = 0; j < ncol; ++j)
            std::memcpy(qrinc5::cumcol.data() + j * ld, qrinc5::mstsol.data() + (kxrun1::kmstsl - 1) * slab + j * lb,
                        static_cast<std::size_t>(n) * sizeof(float));
        checks();
        return next::leave;
    }
    if (firstcalcinsint && kxrun1::ksint == 1) {
        // The order of the matrix is tested against the column length of the solution store once,
        // at the start of the run.
        incpar(qrinc1::totrow, qrinc5::mbncol, "MBNCOL", errmes);
        if (stopped(errmes)) return next::leave;
    }
    if (!condensed_lists()) return next::leave;
    if (!read_equations()) return next::leave;
    kxsim_vt::output_sim_info(a.kstepa, kxmnz::eqnz, kxrun1::nsint, a.npassa, kxrun1::ksint);
    if (!read_equations_work_file()) return next::leave;
    // The right-hand side is formed first, because lhs_from_equations then replaces the equation
    // matrix in eqmat.
    if (!form_rhs()) return next::leave;
    uselu = kxrun1::ksint == 1 && firstcalcinsint && kxlg1::luop;
    // An old decomposition is used only for the left-hand side it was made of: that side is
    // formed here even when the solve would not need it, and old_lu_file compares the two.
    if (!uselu && a.rustp1 && firstcalcinsint) {
        // A redone first step takes its factors from the pivot work file that factorise wrote, so
        // neither the left-hand side nor a new factorisation is needed.
        vt::array1<std::int32_t> prow(kxmnz::mmnz48), pcol(kxmnz::mmnz2);
        vt::array1<float> pval(kxmnz::mmnz48);
        const kxsim_vt::pwk_arrays arr = pwk_view(prow, pcol, pval);
        // Both entry counts come from the file too, since the routines that would set them are
        // passed over here.
        kxsim_vt::read_pwk_file(kxun1::pwkun, qrinc1::totrow, a.scaleq, arr, lhsnz, lhnzor, errmes);
        if (stopped(errmes)) return next::leave;
        copy_back(kxmnz::eqrow, prow, kxmnz::mmnz48);
        copy_back(kxmnz::eqcol, pcol, kxmnz::mmnz2);
        copy_back(kxmnz::eqcoef, pval, kxmnz::mmnz48);
        return next::solve;
    }
    if (a.lhrhdn ? !lhs_formed_by_caller() : !lhs_from_equations()) return next::leave;
    if (!prepare_lhs()) return next::leave;
    // With an old LU file the left-hand side has been formed for comparison only, and its factors
    // replace it.
    return uselu ? old_lu_file() : next::factorise;
}

bool step_state::factorise() {
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, " [KSTEPA=", str_from_int(a.kstepa),
                           ", NPASSA=", str_from_int(a.npassa), "]");
    // A count above 0 means storage was enlarged during the run; the user is told because each
    // enlargement repeats work.
    if (kxmnz::numnwalnz > 0) {
        vt_output::vt_to_out_3(
            vt_output::out_mode::terminal, 0, " [Have been ", str_from_int(kxmnz::numnwalnz),
            " extra reallocations of MMNZ,MMNZ1. This may be\\\\n   slowing down this sim "
            "considerably. A suitable\\\\n   \"start with MMNZ = <value> ;\" statement\\\\n    may "
            "speed things up.]");
        vtmanref::manreftt("vtd3.13.3", "[See section 13.3 of VTD-3.]", errmes);
    }
    if (cplog4::autac0)
        vt_output::vt_to_out_5(
            vt_output::out_mode::terminal, 0, " [Completed ",
            str_from_re(static_cast<float>(100.0 * a.sidone)),
            " percent of the whole sim. Subint " + str_from_int(kxrun1::ksint).chars() + " will do ",
            str_from_re(static_cast<float>(100.0 * a.silen)), ".]");
    if (m_ma50flo::vtluoptimize) {
        kxsim_vt::optimize_factorization(lhsnz, kxpf1::uma28, info, icntl, cntl, errmes);
        termination::vtstop(errmes);
    }
    bool ok = false;
    kxsim_vt::factorize_matrix(lhsnz, a.caller, a.autacc, kxpf1::uma28, info, icntl, cntl, kxpf1::rcpu, ok,
                               a.ludecomposetranspose, tables(), errmes);
    // The analysis keeps its working storage for the next step's; the run's last step gives it back.
    if (a.kstepa >= a.npassa && kxrun1::kmstsl >= a.nmstsl && kxrun1::ksint >= kxrun1::nsint &&
        a.newtan != newton_shocks::correction_only)
        ma48mod::release_analysis_storage();
    // The working storage is given back before this test, so a last step that fails releases it as
    // well.
    if (!ok) return false;
    // The factors are saved for a possible redo of this first step, which reads them back in
    // attempt. A nonzero debug switch 53 turns this off.
    if (a.autacc && firstcalcinsint && kxdebg::debg(53) == 0) {
        vt::array1<std::int32_t> prow, pcol;
        vt::array1<float> pval;
        // The file writer takes whole arrays, so the factors are copied out of the nonzero storage
        // first; the storage itself stays ready for the solve.
        copy_into(prow, kxmnz::eqrow, kxmnz::mmnz48);
        copy_into(pcol, kxmnz::eqcol, kxmnz::mmnz2);
        copy_into(pval, kxmnz::eqcoef, kxmnz::mmnz48);
        const kxsim_vt::pwk_arrays arr = pwk_view(prow, pcol, pval);
        kxsim_vt::write_pwk_file(kxun1::pwkun, qrinc1::totrow, info[3], lhsnz, a.scaleq, arr, kxpf1::mmi, kxpf1::mmr,
                                 errmes);
        if (stopped(errmes)) return false;
    }
    if (kxrun1::ksint == 1 && firstcalcinsint && kxlg1::savelu) {
        // The second element is the extent of the factors, which old_lu_file puts back into
        // info[3] when it reads such a file.
        const std::array<std::int32_t, 2> idisp{0, info[3]};
        vt::array1<float> fa;
        vt::array1<std::int32_t> ficn, firn;
        copy_into(fa, kxmnz::eqcoef, kxmnz::mmnz1);
        copy_into(ficn, kxmnz::eqcol, kxmnz::mmnz2);
        copy_into(firn, kxmnz::eqrow, kxmnz::mmnz);
        znwlu(kxun1::saveun, a.use48, kxpf1::uma28, qrinc1::totrow, idisp, fa, ficn, firn, qrinc5::ikeep1, a.scaleq,
              qrinc5::rscal, qrinc5::cscal, errmes);
        if (stopped(errmes)) return false;
        say(" New LU file is");
        vtiefn(0, kxun1::saveun, " ", errmes);
        clseq(kxun1::saveun, "keep", errmes);
        // Clearing the switch after closing keeps a redone first step from writing to a closed
        // file.
        kxlg1::savelu = false;
    }
    return true;
}

bool step_state::solve() {
    rhs_solve_setup s;
    s.lhs.neq = qrinc1::totrow;
    s.lhs.lhsst = 1;
    s.lhs.lhsnz = lhsnz;
    // The storage holds factors by now, whether they were computed, read from an old LU file or
    // read from the pivot work file, so the solve is the same for the three.
    s.lhs.coefor = kxmnz::eqcoef.data();
    s.lhs.dimcor = kxmnz::mmnz1;
    s.lhs.color = kxmnz::eqcol.data();
    s.lhs.dimcolor = kxmnz::mmnz2;
    s.lhs.rowor = kxmnz::eqrow.data();
    s.lhs.dimror = kxmnz::mmnz;
    s.lhs.uwflhs = false;
    s.lhs.lhsun = kxun1::swkun;
    s.lhs.use48 = a.use48;
    s.lhs.keep = qrinc5::ikeep1.data();
    s.lhs.dkeep = std::min<std::int64_t>(qrinc5::dkeep1, qrinc5::ikeep1.size());
    // The solve has to know that the factors are of the transpose, because it must then solve with
    // them the other way round.
    s.lhs.ludecomposetranspose = a.ludecomposetranspose;
    // The controls and results are passed by address from this object, so they have to be the ones
    // that belong to the factors now in storage.
    s.lu = lu_state{cntl, icntl, error, info, qrinc5::iww.data(), kxmnz::mmnz48};
    s.itref = kxpf1::itref;
    s.wrnens = kxpf1::wrnens;
    s.rcpu = kxpf1::rcpu;
    s.scaleq = a.scaleq;
    s.rscal = qrinc5::rscal.data();
    s.cscal = qrinc5::cscal.data();
    s.tables = &tables();
    kxs3c(s, a.kstepa, kxrun1::kmstsl, a.nmstsl, qrinc5::nsubto, errmes);
    return !stopped(errmes);
}

void step_state::checks() {
    const std::int32_t n = qrinc1::totrow;
    float curas = 0.0f;
    double sq = 0.0;
    // Only the first n values of cumcol, its first column, are added up; the other columns play no
    // part in the test.
    for (std::int32_t i = 0; i < n; ++i) {
        const float v = qrinc5::cumcol.data()[i];
        curas += std::fabs(v);
        // The squares are summed in double: a value of 1e20 squares to 1e40, which is beyond the
        // range of a float.
        sq += static_cast<double>(v) * v;
    }
    const float curnm = n < 1 ? 0.0f : static_cast<float>(std::sqrt(sq));
    if (n < 1) curas = 0.0f;
    if (a.kstepa > 1) {
        if (a.newtan != newton_shocks::correction_only) {
            // A sum outside half to twice the previous one is suspicious: after 10, values below 5
            // or above 20 give the warning.
            bool due = curas < 0.5f * a.prevas || curas > 2.0f * a.prevas;
            // Here the sums can be compared only if both steps had nearly the same length, within
            // about 0.01 percent, and no state changed in the previous step; otherwise a large
            // change is to be expected.
            if (cplog1::cpdoap)
                due = due && 0.9999 * cpdbl2::cpslen <= cpdbl3::cpslenpreviousstep &&
                      cpdbl3::cpslenpreviousstep <= 1.0001 * cpdbl2::cpslen && !cplog9::cpstatechprevstep;
            if (due) {
                say("\\\\n %%WARNING. Variation in endogenous values between this\\\\n   and the previous pass may "
                    "indicate nonconvergence of the solutions.");
                vt_output::vt_to_out_6(vt_output::out_mode::terminal, 0,
                                       " Sum of absolute values of the endogenous variables on pass ",
                                       str_from_int(a.kstepa), " is ", str_from_re(curas),
                                       "\\\\n  while this sum was ",
                                       str_from_re(a.prevas).chars() + " on the previous pass.");
                vtmanref::manreftt("vtd3.12.6.2", "[See section 12.6.2 of VTD-3 for more information.]", errmes);
                // The W- text marks a warning, so the step goes on and the solutions are kept.
                errmes = "W-Variation in solutions between passes";
                termination::vtwrn("in", 1, "convergence");
            }
        } else {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n [After Newton correction number ",
                                   str_from_int(a.newtcn), " after ", str_from_int(kxrun1::kstep),
                                   " Euler steps.]");
            vt_output::vt_to_out_5(
                vt_output::out_mode::terminal, 0,
                " Sum of absolute values of endogenous variables for Newton correction is ",
                str_from_re(curas), ".\\\\n The norm of this Newton correction vector is ",
                str_from_re(curnm), ".\\\\n");
        }
        // The sum of a correction is stored as well, so the next pass is compared with whatever
        // was solved last.
        a.prevas = curas;
        return;
    }
    // A first step has nothing to be compared with; its sum is the starting value for the second.
    a.prevas = curas;
    if (a.kstepa != 1) return;
    first_step_shocks();
}

void step_state::first_step_shocks() {
    // The work file is rewound even when the shocks are not wanted, so it is left at its start in
    // that case.
    vtrew(kxun1::swkun, errmes);
    if (!takes_usual_shocks(a.newtan)) return;
    std::string tempch(4, ' ');
    posfil(kxun1::swkun, shrdhd, tempch, errmes);
    if (stopped(errmes)) return;
    // The reference makes the count read by r1r1bd the run's own count, replacing the one form_rhs
    // stored.
    std::int32_t& tshock = qrinc5::tshock;
    // mmshk limits the read to the length of the shock store.
    r1r1bd(kxun1::swkun, qrinc5::mmshk, "MMSHK", qrinc5::shock, 1, tshock, "    ", vtbas1_variables::tfilpb, errmes);
    if (stopped(errmes)) return;
    // A caller without a list of calculations gets this one-element list instead; being static, it
    // is made once.
    static const vt::array1<std::int32_t> one_calc{1};
    kxpshk(kxun1::axtun, kxrun1::kstep, a.kstepa, a.nstep, kxrun1::ksint, kxrun1::nsint, qrinc1::numcvc,
           qrinc1::shcomp, qrinc1::cvctp, qrinc5::mmshk, tshock, qrinc5::shock, a.nmstsl,
           a.mstsl ? *a.mstsl : one_calc, kxrun1::kmstsl, qrinc1::method, qrinc1::cvcnam, a.autacc, a.sidone,
           a.silen, 400, kxdebg::debg, errmes);
    // The Newton terms are added to the shocks just read, so this has to follow the read and the
    // handling by kxpshk.
    if (a.newtan == newton_shocks::corrected)
        kxnwsh("add", qrinc1::numcvc, qrinc1::cvcnam, qrinc1::shcomp, qrinc5::mmshk, tshock, qrinc5::shock, errmes);
}

}  // namespace

namespace kxsim_vt {

void output_sim_info(std::int32_t kstepa, std::int32_t eqnz, std::int32_t nsint, std::int32_t npassa,
                     std::int32_t ksint) {
    // The number of nonzeros is told from the second step on, when the equations have been
    // calculated again.
    if (kstepa > 1) {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " (There are now ", str_from_int(eqnz),
                               " nonzeros in those parts of");
        say("     the equations calculated for this step.)\\\\n");
    }
    if (nsint == 1) {
        // A simulation of one pass gets the short message; with more passes, the first one is
        // numbered like the rest.
        if (kstepa == 1 && npassa == 1)
            say("\\\\n (Beginning a simulation.)");
        else
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                   "\\\\n (Beginning simulation for pass number ", str_from_int(kstepa),
                                   " of a ", str_from_int(npassa), "-pass simulation.)");
    } else {
        vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0,
                               "\\\\n (Beginning simulation for pass number ", str_from_int(kstepa), " of a ",
                               str_from_int(npassa), "-pass simulation,\\\\n   subinterval ",
                               str_from_int(ksint), ".)");
    }
}

void kxsim_opt(step_args& a, std::string& errmes) {
    vt_callinfo::scope ci("KXSIM_VT");
    step_state st(a, errmes);
    // Without pivot reuse in the run's settings, the factorisation must not try the pivots of an
    // earlier matrix.
    if (!kxpf1::rupiv) m_ma50flo::attempt_reuse = false;
    a.use48 = true;
    step_state::next n = st.attempt();
    // The second attempt runs in the enlarged storage. A further request for storage is an error,
    // which keeps this from repeating without end.
    if (n == step_state::next::again) n = st.attempt();
    if (n == step_state::next::again) {
        stop("E-MMNZ,1,2/LHSNZ problem", termination::prog_err_id, errmes);
        return;
    }
    // Leaving covers a step already finished inside attempt as well as a failure; the caller tells
    // them apart by errmes.
    if (n == step_state::next::leave) return;
    // Factors that were read from a file go straight to the solve.
    if (n == step_state::next::factorise && !st.factorise()) return;
    if (!st.solve()) return;
    st.checks();
}

}  // namespace kxsim_vt

// The blocks of kxsim_vt.hpp, defined once for the library.
namespace kxsim_vt {

// The working matrix outlives a step: its arrays keep their size, and a caller can leave the next
// step's equation matrix in it.
equation_matrix eqmat;
tuning_clock tuning_time;
bool usevtlu = true;

}  // namespace kxsim_vt
