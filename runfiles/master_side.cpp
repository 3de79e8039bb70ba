// The master side of a master and servant run: stop requests of the servants, the wait for
// them, and the collection of a finished servant's results.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/fs_process.hpp"
#include "platform/record_io.hpp"
#include "runfiles/mslave.hpp"
#include "cmdfile/servant_files.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"

namespace {

std::size_t ix(std::int32_t k) { return static_cast<std::size_t>(k - 1); }
std::string num(std::int64_t v) { return m_str::str_from_int(static_cast<std::int32_t>(v)).chars(); }
using vt_output::say;

[[noreturn]] void stop(const char* routine, std::string& errmes, std::string text, std::int32_t cls) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, cls);
    std::abort();  // error_stop does not return for these classes
}

// The one line of a master-stop file, at most 70 characters.
std::string read_master_stop(std::int32_t k, std::string& errmes) {
    std::int32_t unit = 0;
    std::string em;
    vtuni2("new", unit, "MSTPUN", em);
    bool ok = false;
    opflpn(unit, vt::trim_right(mslave::masterstopfile[ix(k)]), "old", "formatted", ok, em);
    if (!ok) stop("KXMSSE", errmes, "E-Unable to open Master Stop file", termination::prog_err_id);
    std::string line, msg;
    const int st = vtio::read_line(unit, line, msg);
    if (st == vtio::st_eof) {
        errmes = "E-Master Stop file is empty";
        termination::error_stop("KXMSSE", errmes, termination::end_in_read_err_id, std::nullopt, unit);
    } else if (st != vtio::st_ok) {
        errmes = "E-Unable to read Master Stop file";
        termination::error_stop("KXMSSE", errmes, termination::read_err_id, st, unit);
    }
    clseq(unit, "keep", em);
    vtunit("end", unit, em);
    if (line.size() > 70) line.resize(70);
    return std::string(vt::trim_right(line));
}

// Optional wall-clock limit of one wait, in whole seconds (0: none).
std::int64_t wait_limit_seconds(std::string& errmes) {
    const char* v = std::getenv("VT_SERVANT_WAIT_SECONDS");
    if (v == nullptr) return 0;
    const std::string s(vt::trim(v));
    if (s.empty()) return 0;
    std::int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9' || n > 100000000) {
            stop("KXMWSF", errmes, "E-VT_SERVANT_WAIT_SECONDS must be a whole number of seconds",
                 termination::user_err_id);
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string time_text() {
    std::string t, em;
    vttdc(t, em);
    return std::string(vt::trim(t));
}

}  // namespace

void kxmsse(std::int32_t nmstsl, bool autac0, bool& mastermuststop, std::string& stopreason,
            std::string& masterjumpsto, bool& contsi, bool& rtsiok, std::string& errmes) {
    vt_callinfo::scope ci("KXMSSE");
    (void)nmstsl;
    using namespace mslave;
    if (!ismaster) stop("KXMSSE", errmes, "E-Non-master should not call this routine", termination::prog_err_id);
    bool fatal = false;
    for (std::int32_t k = 1; k <= 3; ++k) {
        if (!doingkmstslbyslave[ix(k)]) continue;
        bool exists = false;
        std::string em;
        vtflexst(masterstopfile[ix(k)], exists, em);
        if (!exists) continue;
        mastermuststop = true;
        const std::string line = read_master_stop(k, errmes);
        if (line == "outrange") {
            say("\\\\n %% Servant running KMSTSL=" + num(k) + " has encountered \\\\n     Coefficient out of range, so must stop.");
            if (!fatal) stopreason = line;
        } else if (!line.empty() && line[0] == 'E') {
            // Ctrl-C reaches the servants with the master: a servant that stopped for it comes
            // first at times, and the master then reports its own interruption, not the servant's
            // stop.
            termination::stop_if_interrupted_now();
            say("\\\\n %% Servant running KMSTSL=" + num(k) + " has had fatal error\\\\n    so must stop.");
            stopreason = "fatal";
            fatal = true;
        } else {
            stop("KXMSSE", errmes, "E-Unexpected word in stop file: " + line, termination::prog_err_id);
        }
        kxaslf(k, errmes);
        doingkmstslbyslave[ix(k)] = false;
        for (std::int32_t k2 = 1; k2 <= 3; ++k2) {
            if (!doingkmstslbyslave[ix(k2)]) continue;
            say("Master telling servant " + num(k2) + " to stop ASAP");
            kxcssf(k2, errmes);
        }
    }
    if (fatal)
        stop("KXMSSE", errmes, "E-Stopping because a servant has stopped with fatal error", termination::user_err_id);
    if (mastermuststop) {
        if (std::string(vt::trim_right(stopreason)) != "outrange")
            stop("KXMSSE", errmes, "E-Unexpected StopReason:" + stopreason, termination::prog_err_id);
        if (!autac0) stop("KXMSSE", errmes, "E-Expect AUTAC0 true here", termination::prog_err_id);
        contsi = false;
        rtsiok = false;
        masterjumpsto = "8260";
    }
}

void kxmwsf(std::int32_t nmstsl, bool autac0, bool& repmastservelapsed, bool& mastermuststop,
            std::string& stopreason, std::string& masterjumpsto, bool& contsi, bool& rtsiok, std::string& errmes) {
    vt_callinfo::scope ci("KXMWSF");
    using namespace mslave;
    const std::int64_t limit = wait_limit_seconds(errmes);
    for (std::int32_t k = 1; k <= std::min(nmstsl, 3); ++k) {
        if (!doingkmstslbyslave[ix(k)]) continue;
        bool notindicated = true;
        const auto started = std::chrono::steady_clock::now();
        auto seconds = [&] {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
        };
        std::int32_t y = 0, d = 0, s = 0;
        // The finished file is looked for before the stop files: a servant writes its
        // master-stop file before its finished file, so a stop request is never passed over.
        auto look = [&] {
            bool finished = false;
            mslave_methods::vtisslavejobfinished(k, finished, errmes);
            bool mms = false;
            std::string reason, jump;
            kxmsse(nmstsl, autac0, mms, reason, jump, contsi, rtsiok, errmes);
            if (mms) {
                mastermuststop = true;
                stopreason = reason;
                masterjumpsto = jump;
            }
            return finished;
        };
        for (;;) {
            // A signal stops the master before a servant that stopped for it is taken for a failure.
            termination::stop_if_interrupted();
            if (look()) break;
            if (notindicated) {
                say(" [Waiting for multi-step calculation " + num(k) + " to finish.]");
                say(" [Started waiting " + time_text() + " ]");
                if (repmastservelapsed) {
                    std::string em;
                    vtielaps(y, d, s, em);
                }
                notindicated = false;
            }
            if (masterusesvtisjobdone) {
                std::int32_t code = 0;
                std::string em;
                const std::int32_t done = vtjobs::vtisjobdone(mslave_methods::slavethreadhandle[ix(k)],
                                                              mslave_methods::slaveprocesshandle[ix(k)], 300, code, em);
                // An ended job is judged after its finished and master-stop files are looked for again.
                if (done == 1 && !look() && doingkmstslbyslave[ix(k)]) {
                    // A servant ended by the signal that has come to its master too.
                    termination::stop_if_interrupted_now();
                    say("\\\\n %% Sorry, it seems that the servant running multi-step calculation " + num(k) +
                        "\\\\n   has terminated abnormally.\\\\n   (A run-time error in the servant may be the cause.)");
                    say(code >= 128 ? " [The servant process was ended by signal " + num(code - 128) + ".]"
                                    : " [The servant process ended with exit code " + num(code) + ".]");
                    stop("KXMWSF", errmes, "E-Servant job has terminated abnormally", termination::prog_err_id);
                }
                if (done == 1) break;
            } else {
                bool running = false;
                std::string em;
                mslave_methods::isslavejobrunning(k, running, em);
                // The start limit counts seconds, not polls.
                if (!running && seconds() > 10) {
                    say("\\\\n %% Sorry, it seems that the servant to run KMSTSL=" + num(k) +
                        "\\\\n   did not actually run.\\\\n   (A run-time error in the servant may be the cause.)");
                    stop("KXMWSF", errmes, "E-Servant job did not actually run", termination::prog_err_id);
                }
            }
            if (limit > 0 && seconds() >= limit) {
                say("\\\\n %% The servant running multi-step calculation " + num(k) + " has not finished within " +
                    num(limit) + " seconds (VT_SERVANT_WAIT_SECONDS).");
                kxcssf(k, errmes);
                stop("KXMWSF", errmes, "E-Servant did not finish in the time allowed", termination::user_err_id);
            }
            vtjobs::vtsleep(100);
        }
        if (doingkmstslbyslave[ix(k)]) {
            doingkmstslbyslave[ix(k)] = false;
            if (notindicated) {
                say(" [Servant doing multi-step calculation " + num(k) + " has already finished.]");
            } else {
                say(" [Waiting finished " + time_text() + " ]");
                if (repmastservelapsed) {
                    std::string em;
                    vtrelaps(" Elapsed time for this wait is:", " ", " ", " ", y, d, s, em);
                }
            }
            kxaslf(k, errmes);
        }
    }
}

void kxrslo(std::int32_t thiskmstsl, std::int32_t ksint, std::int32_t numcp, std::string& errmes) {
    vt_callinfo::scope ci("KXRSLO");
    (void)numcp;
    using namespace qrinc5;
    if (thiskmstsl < 1 || thiskmstsl > 3 || thiskmstsl > dmstsl)
        stop("KXRSLO", errmes, "E-Unexpected KMSTSL", termination::prog_err_id);
    std::int32_t unit = 0;
    std::string em;
    vtuni2("new", unit, "SLOUN", em);
    bool ok = false;
    opflpn(unit, vt::trim_right(mslave::slaveoutputfile[ix(thiskmstsl)]), "old", "header", ok, em);
    if (!ok) stop("KXRSLO", errmes, "E-Unable to open Slave Output file", termination::user_err_id);

    // The servant's solution: tbcol rows, one column more than there are subtotals.
    const std::int32_t nrow = tbcol, ncol = mmsbt + 1;
    const std::int64_t plane = static_cast<std::int64_t>(dim1_mstsol) * ncol;
    if (nrow < 1 || nrow > dim1_mstsol || mstsol.size() < plane * thiskmstsl)
        stop("KXRSLO", errmes, "E-MSTSOL too small for the servant's solution", termination::prog_err_id);
    vt::array1<float> sol(static_cast<std::int64_t>(nrow) * ncol, 0.0f);
    std::string lname;
    getrmc(unit, "MSTS", sol, nrow, ncol, nrow, ncol, lname, errmes);
    for (std::int32_t j = 1; j <= ncol; ++j)
        for (std::int32_t i = 1; i <= nrow; ++i)
            mstsol(i + static_cast<std::int64_t>(j - 1) * dim1_mstsol + plane * (thiskmstsl - 1)) =
                sol(i + static_cast<std::int64_t>(j - 1) * nrow);
    vt::array1<float> rr(3, 0.0f);
    getrmc(unit, "MXRR", rr, 3, 1, 3, 1, lname, errmes);
    float* master[] = {&kxbas1::maxresidrat1wholesim, &kxbas1::maxresidrat2wholesim, &kxbas1::maxresidrat3wholesim};
    for (int x = 0; x < 3; ++x)
        if (rr(x + 1) > *master[x]) *master[x] = rr(x + 1);
    clnwhf(unit, "keep", em);
    vtunit("end", unit, em);

    // The servant's updated-coefficient file under the master's own name for it.
    std::string from, to;
    mslave_methods::getservantucxfilename(thiskmstsl, ksint, from, errmes);
    to.assign(512, ' ');
    kxbas1::getucxfilename(thiskmstsl, ksint, to, errmes);
    to = std::string(vt::trim_right(to));
    std::error_code ec;
    // The copy never replaces a file the run did not make: the master takes the copy away once
    // it has read it, so a file under this name is someone else's.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) {
        say("\\\\n %% The servant's UC file cannot be copied to \"" + to + "\",\\\\n   which exists already. Please move it away.");
        stop("KXRSLO", errmes, "E-The master's UC file exists already", termination::user_err_id);
    }
    // Noted as a file the run made as it is made: a forced end takes it away too.
    std::string msg;
    if (!vtfs::copy_file(from, to, true, msg)) {
        say("\\\\n %% Unable to copy \"" + from + "\" to \"" + to + "\": " + msg + ".");
        stop("KXRSLO", errmes, "E-Unable to copy the servant's UC file", termination::user_err_id);
    }
}
