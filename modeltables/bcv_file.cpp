// Loading the set and subset tables of a reused BCV file.
#include "modeltables/bcv_file.hpp"

#include <algorithm>

#include "closure/element_reader.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"

namespace k = kdkxcom1;

namespace {

constexpr std::string_view filedesc = "BCV file";

void echo_as(bool echo1, std::string& errmes) { vtseha(echo1 ? "on" : "off", errmes); }

// n integers of header h, checked for size first, into rows 1..n of col (row bound bound).
void read_ints(std::int32_t unit, std::string_view routine, std::string_view h, std::int32_t n,
               vt::array1<std::int32_t>& col, std::int32_t bound, std::string& errmes) {
    check_header_size(unit, routine, h, n, 1, 0, filedesc);
    std::string lname;
    if (n > 0) getimc(unit, h, col, bound, 1, n, 1, lname, errmes);
}

// n strings of len characters; one-character strings go into a column of letters.
void read_strings(std::int32_t unit, std::string_view routine, std::string_view h, std::int32_t n, std::int32_t len,
                  vt::array1<std::string>& col, std::int32_t bound, std::string& errmes) {
    check_header_size(unit, routine, h, n, 1, len, filedesc);
    std::string lname;
    if (n > 0) getcvc(unit, h, col, bound, 1, n, len, lname, errmes);
}
void read_letters(std::int32_t unit, std::string_view routine, std::string_view h, std::int32_t n,
                  vt::array1<char>& col, std::string& errmes) {
    vt::array1<std::string> tmp(std::max(n, 0));
    read_strings(unit, routine, h, n, 1, tmp, n, errmes);
    for (std::int32_t i = 1; i <= n; ++i) col(i) = tmp(i).empty() ? ' ' : tmp(i)[0];
}

}  // namespace

void kxntb1(std::int32_t bcvun, std::int32_t numst, std::int32_t numss, std::int32_t& numstf, std::int32_t& numssf,
            std::int32_t& nssmpf, std::string& errmes) {
    vt_callinfo::scope trace("KXNTB1");
    hahmd1(bcvun, "SSZ ", numstf, errmes);
    hahmd1(bcvun, "SSMP", nssmpf, errmes);
    hahmd1(bcvun, "SSIO", numssf, errmes);
    if (numstf >= numst && numssf >= numss) return;
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                           "\\\\n The BCV file you are reading is not compatible the model Auxiliary files.");
    if (numstf < numst)
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, " The BCV file has ",
                               m_str::str_from_int(numstf), " sets but the model has ",
                               m_str::str_from_int(numst), ".");
    if (numssf < numss)
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, " The BCV file has ",
                               m_str::str_from_int(numssf), " subsets but the model has ",
                               m_str::str_from_int(numss), ".");
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                           "\\\\n Rerun this, creating the Equations and BCV files from scratch.\\\\n");
    termination::error_stop("KXNTB1", "E-Incompatible BCV file", termination::user_err_id);
}

void kxrtb1(std::int32_t bcvun, std::int32_t numstf, vt::array1<std::int32_t>& tempszub, bool echo1,
            std::int32_t& neltf, std::string& errmes) {
    constexpr std::string_view name = "KXRTB1";
    vt_callinfo::scope trace(name);
    vtseha("off", errmes);
    std::string lname;

    // 2. release of the file's layout
    bool current = false;
    if (har_files::file_has_header(bcvun, "VRNO")) {
        std::int32_t n = 0;
        hahmd1(bcvun, "VRNO", n, errmes);
        if (n == 1) {
            vt::array1<std::int32_t> v(1);
            getimc(bcvun, "VRNO", v, 1, 1, 1, 1, lname, errmes);
            current = v(1) == 6;
        }
    }
    if (!current) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n %% This BCV file cannot be used. It must have been\\\\n  written by a "
                               "different release of Vortane.");
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               " Rerun this program and create new Equations/BCV files.\\\\n");
        termination::error_stop(name, "E-Not current BCV file", termination::user_err_id);
        return;
    }

    // 3. counts
    std::int32_t nsz = 0, nio = 0;
    hahmd1(bcvun, "SSZ ", nsz, errmes);
    hahmd1(bcvun, "SSIO", nio, errmes);
    if (nsz != numstf || nio != k::numss) {
        termination::error_stop(name, "E-NMSTF/NUMSSF problem", termination::prog_err_id);
        return;
    }
    incpar(numstf, k::mmnst, "MMNST", errmes);
    incpar(k::numss, k::mmnss, "MMNSS", errmes);

    // 4. the set table
    if (numstf > 0) {
        const std::int32_t b = k::mmnst;
        read_ints(bcvun, name, "SZUB", numstf, tempszub, b, errmes);
        read_ints(bcvun, name, "SSZ ", numstf, k::ssz, b, errmes);
        read_ints(bcvun, name, "SIST", numstf, k::stist, b, errmes);
        read_strings(bcvun, name, "STNM", numstf, 12, k::stnam, b, errmes);
        read_letters(bcvun, name, "STTP", numstf, k::sttp, errmes);
    }

    // 5.-9. the subset maps and subset columns, read as 4-byte values and widened
    const std::int64_t nssmp = qrinc6::nssmp;
    if (nssmp < 0 || nssmp > INT32_MAX || nssmp > qrinc6::ssmp.size()) {
        termination::error_stop(name, "E-NSSMP/DSSMP error", termination::prog_err_id);
        return;
    }
    qrinc6::nssmpi4 = static_cast<std::int32_t>(nssmp);
    if (!qrinc6::ssmpi4.allocate(nssmp) || !qrinc6::ssmpsti4.allocate(std::int64_t{k::mmnss} + 1) ||
        !qrinc6::ssiosi4.allocate(k::mmnss)) {
        termination::error_stop(name, errmes, termination::alloc_err_id, 5014);
        return;
    }
    read_ints(bcvun, name, "SSMP", qrinc6::nssmpi4, qrinc6::ssmpi4, qrinc6::nssmpi4, errmes);
    for (std::int64_t i = 1; i <= nssmp; ++i) qrinc6::ssmp(i) = qrinc6::ssmpi4(i);
    const std::int32_t nss = k::numss;
    read_ints(bcvun, name, "SSIO", nss, qrinc6::ssiosi4, k::mmnss, errmes);
    for (std::int32_t i = 1; i <= nss; ++i) k::ssios(i) = qrinc6::ssiosi4(i);
    read_ints(bcvun, name, "SSMS", nss + 1, qrinc6::ssmpsti4, k::mmnss + 1, errmes);
    for (std::int32_t i = 1; i <= nss + 1; ++i) k::ssmpst(i) = qrinc6::ssmpsti4(i);
    if (!qrinc6::ssmpi4.release() || !qrinc6::ssmpsti4.release() || !qrinc6::ssiosi4.release()) {
        termination::error_stop(name, errmes, termination::dealloc_err_id, 1);
        return;
    }
    read_ints(bcvun, name, "SSLS", nss, k::ssltsn, k::mmnss, errmes);
    read_ints(bcvun, name, "SSBS", nss, k::ssbgsn, k::mmnss, errmes);

    // 11. element status letters, counted in the file's own write type
    std::int32_t n1 = 0;
    rhmd1h(bcvun, "ELST", n1, errmes);
    if (n1 != numstf) {
        termination::error_stop(name, "E-N1/NUMSTF problem", termination::prog_err_id);
        return;
    }
    read_letters(bcvun, name, "ELST", n1, k::stelst, errmes);

    // 12. names the sets of known elements need, in 64 bits
    std::int64_t total = 0;
    for (std::int32_t i = 1; i <= numstf; ++i) {
        if (k::stelst(i) != 'k') continue;
        if (k::ssz(i) < 0) {
            vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "\\\\n %% Set ", m_str::str_from_int(i),
                                   " of the BCV file has size ", m_str::str_from_int(k::ssz(i)));
            termination::error_stop(name, "E-Negative set size on BCV file", termination::user_err_id);
            return;
        }
        total += k::ssz(i);
    }
    if (total > INT32_MAX - 1) {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n %% The sets of the BCV file hold ",
                               m_str::str_from_int8(total), " elements, more than can be held.");
        termination::error_stop(name, "E-Too many elements on BCV file", termination::user_err_id);
        return;
    }
    neltf = static_cast<std::int32_t>(total);
    echo_as(echo1, errmes);
}

void kxszub(std::string_view action, std::int32_t mmnst, std::int32_t& numst, std::int32_t numstf,
            const vt::array1<std::int32_t>& ssz, vt::array1<std::int32_t>& szub, const vt::array1<std::int32_t>& szubf,
            std::string& errmes) {
    constexpr std::string_view name = "KXSZUB";
    vt_callinfo::scope trace(name);
    if (numstf < numst) {
        termination::error_stop(name, "E-NUMST,NUMSTF problem", termination::prog_err_id);
        return;
    }
    incpar(numstf, static_cast<std::int32_t>(std::min<std::int64_t>({mmnst, ssz.size(), szub.size(), szubf.size()})), "MMNST",
           errmes);
    for (std::int32_t i = 1; i <= numstf; ++i) {
        if (szubf(i) >= ssz(i)) continue;
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "SZUBF(", m_str::str_from_int(i),
                               ")=", m_str::str_from_int(szubf(i)));
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "SSZ(", m_str::str_from_int(i),
                               ")=", m_str::str_from_int(ssz(i)));
        termination::error_stop(name, "E-SZUBF/SSZ problem", termination::prog_err_id);
        return;
    }
    std::int32_t from = 0;
    if (vt_tables::action_is(action, "e")) {
        from = 1;
    } else if (vt_tables::action_is(action, "o")) {
        from = numst + 1;
    } else {
        termination::error_stop(name, "E-Unexpected ACTION " + std::string(action), termination::prog_err_id);
        return;
    }
    for (std::int32_t i = from; i <= numstf; ++i) szub(i) = ssz(i);
    numst = numstf;
}

void kxrtb2(std::int32_t bcvun, std::int32_t mmnst, std::int32_t numst, const vt::array1<std::int32_t>& ssz,
            vt::array1<std::int32_t>& elad, vt::array1<char>& stelst, std::int32_t mmel, std::string& errmes) {
    constexpr std::string_view name = "KXRTB2";
    vt_callinfo::scope trace(name);
    vtseha("off", errmes);
    std::string readtype;
    bool eladfound = false, avail = false;
    std::int32_t sizestel = 0;
    rdste2(bcvun, false, readtype, mmnst, "MMNST", numst, ssz, elad, eladfound, avail, stelst, mmel, "MMEL",
           qrinc3::stel, sizestel, errmes);
    if (!avail) {
        termination::error_stop(name, "E-RDSTE2:Elements not on BCV file", termination::user_err_id);
        return;
    }
    echo_as(qrinc1::echo1, errmes);
}

void kxload_bcv_tables(std::string& errmes) {
    vt_callinfo::scope trace("KXPROG");
    const std::int32_t bcvun = kxun1::bcvun;
    std::int32_t numstf = 0, numssf = 0, nssmpf = 0;
    kxntb1(bcvun, k::numst, k::numss, numstf, numssf, nssmpf, errmes);
    if (numstf > k::numst) k::allst("d", numstf, errmes);
    incpar(numstf, k::mmnst, "MMNST", errmes);
    if (numssf > k::numss) {
        k::allss("d", numssf, errmes);
        k::numss = numssf;
    }
    incpar(numssf, k::mmnss, "MMNSS", errmes);
    qrinc6::nssmp = nssmpf;
    if (qrinc6::nssmp > qrinc6::dssmp) qrinc6::allssm("d", qrinc6::nssmp, errmes);
    if (qrinc6::nssmp > qrinc6::dssmp) {
        termination::error_stop("KXPROG", "E-NSSMP/DSSMP error", termination::prog_err_id);
        return;
    }
    std::int32_t neltf = 0;
    kxrtb1(bcvun, numstf, k::stadd, qrinc1::echo1, neltf, errmes);
    kxszub("e", k::mmnst, k::numst, numstf, k::ssz, k::stszub, k::stadd, errmes);
    if (neltf > qrinc1::tpstel) qrinc3::allel("d", neltf + 1, errmes);
    kxrtb2(bcvun, k::mmnst, k::numst, k::ssz, k::stadd, k::stelst, qrinc3::mmel, errmes);
}
