// Naming and opening the two auxiliary files, and splitting the statement file into one
// temporary file per LOOP.
#include "modeltables/aux_files.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_root.hpp"
#include "files/close_position.hpp"
#include "files/file_kinds.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/typed_get_put.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "platform/record_io.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Records of this length are looked at for LOOP begin and end marks.
constexpr std::int32_t loop_record_len = 11;
// Bodies of longer records are copied in pieces of this size.
constexpr std::size_t copy_chunk = 40000;

// The registry's description of a loop file.
constexpr std::string_view split_description = "AXS split";
constexpr std::string_view loop_file_suffix = "taxs";

using vt_output::say;

// The command-file line of the open failures.
void command_file_line() {
    vt_output::vt_to_out_n(
        vt_output::out_mode::terminal, 0,
        "\\\\n Inputs have been taken from the Command file: ", vt::trim_right(vtbas1_variables::cmdfil));
}

}  // namespace

std::string aux_base_of_program(std::string_view path) {
    // The ending is matched without regard to case, so "model.EXE" gives "model", while a path
    // without it comes back unchanged. A path that is nothing but ".exe" is left whole, as cutting
    // it would leave no name.
    if (path.size() > 4 && vt::equal_nocase(path.substr(path.size() - 4), ".exe")) path.remove_suffix(4);
    return std::string(path);
}

// ---- kxoaxf ----------------------------------------------------------------------------------

void kxoaxf(std::string_view caller, std::string& axsfil, std::string& axtfil, std::int32_t& axsun,
            std::int32_t& axtun, bool& axsop, bool& axtop, bool iscmdf, std::string& errmes) {
    constexpr std::string_view name = "KXOAXF";
    vt_callinfo::scope trace(name);
    auto stop = [&](std::string_view text) { termination::error_stop(name, text, termination::user_err_id); };

    // 1. units
    vtuni2("new", axsun, "AXSUN", errmes);
    vtuni2("new", axtun, "AXTUN", errmes);

    // 2. suffixes and the word that begins the headings
    const bool kx = caller == "kx";
    std::string sufs, suft;
    std::int32_t lsufs = 0, lsuft = 0;
    vtsuf(kx ? "axs" : "qrs", sufs, lsufs, errmes);
    vtsuf(kx ? "axt" : "qrt", suft, lsuft, errmes);
    const std::string_view word = kx ? "Auxiliary" : "QUORIN";
    vtseci(false, errmes);

    // 3. base names
    bool ask = false;
    // The sources are tried in order: the names given to a slave, the program's own path (only for
    // "kx"), the command file, and last the question to the user (never for "kx"). When "kx" finds
    // none of these, it goes on with the names the caller passed in.
    if (mslave::isslave) {
        axsfil = mslave::thisslavexsfile;
        axtfil = mslave::thisslavextfile;
    } else if (kx && vtbas1_variables::programfullpathnameknown) {
        const std::string_view path = vt::trim_right(vtbas1_variables::programfullpathname);
        // A path of four characters or fewer leaves the caller's axsfil in place; either way the
        // table file shares the base of the statement file.
        if (path.size() > 4) axsfil = aux_base_of_program(path);
        axtfil = axsfil;
    } else if (iscmdf) {
        bool found = false;
        std::string cval;
        std::int32_t ival = 0;
        float rval = 0.0f;
        cmpsc("auxiliary files", "c", 4, found, cval, ival, rval, errmes);
        if (found) {
            // The text from the command file goes through kxecmf before its trailing blanks are
            // cut, and both files get the resulting base.
            kxecmf(cval, errmes);
            axsfil = std::string(vt::trim_right(cval));
            axtfil = axsfil;
        } else if (!kx) {
            say("\\\\n %% Auxiliary file names not specified\\\\n");
            stop("E-Auxiliary file names not specified");
            return;
        }
    } else if (!kx) {
        ask = true;
    }

    std::string usnam;
    std::int32_t acrecl = 0, lusnam = 0;
    bool ok = false;
    // The heading, then a plain open as a test that the file is there; closed again at once.
    auto must_exist = [&](std::int32_t unit, std::string_view base, std::string_view suffix, std::string_view kind) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n ", word, " ", kind, " File\\\\n ",
                               kind == "Table" ? "-----------------" : "---------------------");
        const std::string fname = std::string(vt::trim_right(base)) + std::string(suffix);
        opseq(unit, fname, "old", "unformatted", 0, acrecl, ok, errmes);
        if (!ok) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% Unable to open Auxiliary ",
                                   kind, " file: ", fname);
            command_file_line();
            stop("E-Unable to open Auxiliary " + std::string(kind) + " file");
        }
        // The unit has to be free again: the real open that follows uses the same number, and for
        // the statement file split_axs_loops opens it as a stream in between.
        clseq(unit, "keep", errmes);
        termination_types::delete_file_handle(unit);
        return fname;
    };
    if (!ask) {
        // 4. the statement file must be there
        const std::string sname = must_exist(axsun, axsfil, sufs, "Statement");

        // 5. split, then open for reading
        axs_splitting::split_axs_loops(axsun, sname);
        opsfl(axsun, true, axsfil, "old", "unformatted", true, sufs, false, "", 0, acrecl, usnam, lusnam, true, axsop,
              errmes);
        if (!axsop) {
            say("\\\\n Unable to open Auxiliary Statement file.");
            stop("E-Unable to open Auxiliary Statement file");
            return;
        }

        // 7. the table file must be there
        must_exist(axtun, axtfil, suft, "Table");

        // 8. open it as a header-array file
        vtseci(true, errmes);
        opsfl(axtun, true, axtfil, "old", "header", true, suft, false, "", 0, acrecl, usnam, lusnam, true, axtop,
              errmes);
        if (!axtop) {
            say("\\\\n Unable to open Auxiliary Table file.");
            stop("E-Unable to open Auxiliary Table file");
            return;
        }
    } else {
        // 6. the interpreter asks for the name
        say("\\\\n QUORIN STATEMENT FILE\\\\n ---------------------");
        // This open serves to learn the name: opsfl hands back in usnam what was chosen. The file
        // is then closed, split, and opened again by that name without a second question.
        opsfl(axsun, false, "", "old", "unformatted", true, sufs, false, "", 0, acrecl, usnam, lusnam, false, ok,
              errmes);
        if (!ok) {
            stop("E-QUORIN Statement file not opened");
            return;
        }
        const std::string typed(vt::trim_right(usnam));
        // The name must be longer than its suffix, or no base would remain for the table file.
        if (sufs.size() >= typed.size()) {
            stop("E-Auxiliary file name problem");
            return;
        }
        clseq(axsun, "keep", errmes);
        termination_types::delete_file_handle(axsun);
        axs_splitting::split_axs_loops(axsun, typed);
        opsfpn(axsun, typed, "old", "unformatted", 0, acrecl, axsop, errmes);
        if (!axsop) {
            stop("E-QUORIN Statement file not opened");
            return;
        }
        // The typed name carries the suffix, so it is cut by length: 9 characters with a suffix of
        // 4 leave a base of 5, to which the table suffix is then added.
        axsfil = typed.substr(0, typed.size() - sufs.size());
        axtfil = axsfil;
        opsfl(axtun, true, axtfil, "old", "header", true, suft, false, "", 0, acrecl, usnam, lusnam, true, axtop,
              errmes);
        if (!axtop) {
            stop("E-QUORIN Table file not opened");
            return;
        }
    }

    // 9. when the model compiler wrote the table file
    vtseci(true, errmes);
    // The setting is read into eha, switched off for the one read of "DTXT", and put back
    // afterwards, so later header reads behave as before.
    std::string eha(5, ' ');
    vteha(eha, errmes);
    vtseha("off", errmes);
    vt::array1<std::string> dtxt(1);
    std::string lname;
    getcvc(axtun, "DTXT", dtxt, 1, 1, 1, static_cast<std::int32_t>(stamp_len), lname, errmes);
    vtseha(eha, errmes);
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, word, " Table File was created by KELDO ",
                           vt::trim_right(dtxt(1)));
}

// ---- splitting -------------------------------------------------------------------------------

namespace axs_splitting {

namespace {

constexpr std::string_view split_name = "split_axs_loops";

// The statement file read as a stream of framed records, 64-bit positions.
struct axs_stream {
    std::int32_t unit = 0;
    std::string file;
    std::int64_t pos = 1;   // next byte
    std::int64_t size = 0;  // bytes in the file

    // A damaged record ends the run as a read failure naming the file.
    [[noreturn]] void bad(int ios) const {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% Bad Read in axs file ", file);
        termination::error_stop(split_name, "Bad Read in axs file", termination::read_err_id, ios, unit);
        // error_stop can come back to its caller, as the returns after it elsewhere show; this
        // second stop keeps the promise of [[noreturn]].
        termination::vtstop("E-Bad Read in axs file");
    }
    void read(void* to, std::size_t n) {
        if (n == 0) return;
        // pos counts from 1, so pos - 1 bytes are already used. In a file of 100 bytes at pos 91,
        // a read of 10 just fits and a read of 11 is a damaged record.
        if (pos - 1 + static_cast<std::int64_t>(n) > size) bad(vtio::err_corrupt);
        std::string msg;
        const int ios = vtio::stream_read(unit, pos, to, n, msg);
        // The length was checked above, so a negative status, such as end of file, is no normal
        // end here and is reported as corruption.
        if (ios != 0) bad(ios > 0 ? ios : vtio::err_corrupt);
        pos += static_cast<std::int64_t>(n);
    }
    std::int32_t length_word() {
        unsigned char b[4];
        read(b, 4);
        // The bytes are put together lowest first, whatever the order of the machine: 11, 0, 0, 0
        // gives 11.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                         static_cast<std::uint32_t>(b[2]) << 16 |
                                         static_cast<std::uint32_t>(b[3]) << 24);
    }
};

void write_to(std::int32_t unit, const void* data, std::size_t n) {
    std::string msg;
    const int ios = vtio::stream_write(unit, 0, data, n, msg);
    if (ios != 0) {
        std::string errmes = "E-Cannot write a copy of the Auxiliary Statement file: " + msg;
        termination::error_stop(split_name, errmes, termination::write_err_id, ios, unit);
    }
}

// A new loop file open for writing, registered for deletion from the moment it exists.
std::int32_t new_loop_file(std::string& errmes) {
    std::int32_t unit = 0;
    vtunit("new", unit, errmes);
    std::string tmpnam;
    vtlahtmn(loop_file_suffix, tmpnam, errmes);
    std::int32_t acrecl = 0;
    bool ok = false;
    opseq(unit, tmpnam, "wro", "stream", 0, acrecl, ok, errmes);
    if (!ok) {
        std::error_code ec;
        // Clears away whatever the failed open left on disk. The error_code form does not throw,
        // so a failed removal cannot hide the open error reported next.
        std::filesystem::remove(tmpnam, ec);
        errmes = "E-Unable to open essential file " + tmpnam;
        termination::error_stop(split_name, errmes, termination::user_err_id);
    }
    termination_types::set_file_handle(unit, split_description, "delete");
    return unit;
}

void unbalanced(std::string_view axsfile) {
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                           "\\\\n %% The LOOP begin and end records of the Auxiliary Statement file ",
                           axsfile, " do not match.");
    termination::error_stop(split_name, "E-Unmatched LOOP records in the Auxiliary Statement file",
                             termination::user_err_id);
}

}  // namespace

void split_axs_loops(std::int32_t axsun, std::string_view axsfile) {
    vt_callinfo::scope trace(split_name);
    std::string errmes;
    // A list from an earlier split still owns open loop files; reset deletes them before the list
    // is made anew.
    if (unit_list.list_size >= 0) reset();
    unit_list = vt_list_int::create_list_int(20, "unit_list");
    std::vector<std::int32_t> stack;  // units of the open loops, the top-level copy first

    // 2. the statement file as a stream
    std::int32_t acrecl = 0;
    bool ok = false;
    opseq(axsun, axsfile, "old", "stream", 0, acrecl, ok, errmes);
    if (!ok) {
        errmes = "E-Unable to open essential file " + std::string(axsfile);
        termination::error_stop(split_name, errmes, termination::user_err_id);
        return;
    }
    axs_stream in{axsun, std::string(axsfile), 1, vtio::file_size(axsun)};

    // 3. the copy of the records outside every loop
    std::int32_t out = new_loop_file(errmes);
    // The top-level copy takes position 1, and loop files follow in the order of their begin
    // records. assign_loop_axs_files relies on this order.
    vt_list_int::list_int_append(unit_list, out);
    stack.push_back(out);

    // 4. the records
    std::vector<char> buf(copy_chunk);
    // Ends when pos is one past the last byte. A record cut short does not end the loop quietly
    // but runs into the size check in read.
    while (in.pos <= in.size) {
        const std::int32_t len = in.length_word();
        if (len < 0) in.bad(vtio::err_corrupt);
        // Points at len itself, so the same four bytes can be written before and after the copied
        // body.
        const unsigned char* lw = reinterpret_cast<const unsigned char*>(&len);
        if (len == loop_record_len) {
            char rec[loop_record_len];
            in.read(rec, loop_record_len);
            if (in.length_word() != len) in.bad(vtio::err_corrupt);
            auto put_record = [&](std::int32_t unit) {
                write_to(unit, lw, 4);
                write_to(unit, rec, loop_record_len);
                write_to(unit, lw, 4);
            };
            // Written before out changes, so a begin record stands both in the enclosing file and
            // at the head of the loop's own file, while an end record goes only into the loop's
            // file. Records A, begin, B, end, C give A, begin, C in the outer file and begin, B,
            // end in the loop file.
            put_record(out);
            // The length alone does not make a LOOP record: one of 11 bytes without 'l' and 'p' in
            // its fifth and sixth bytes is simply copied.
            if (rec[4] == 'l' && rec[5] == 'p') {
                if (rec[10] == 'b') {
                    out = new_loop_file(errmes);
                    put_record(out);
                    vt_list_int::list_int_append(unit_list, out);
                    stack.push_back(out);
                } else if (rec[10] == 'e') {
                    // The bottom of the stack is the top-level copy, which no end record may
                    // close; with only that left, the end has no begin.
                    if (stack.size() < 2) unbalanced(axsfile);
                    stack.pop_back();
                    out = stack.back();
                }
            }
            continue;
        }
        // any other record, in pieces
        write_to(out, lw, 4);
        std::int64_t left = len;
        while (left > 0) {
            // A body of 100000 bytes goes over in pieces of 40000, 40000 and 20000, so the buffer
            // never has to grow to the record's length. An empty body writes just its two length
            // words.
            const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, copy_chunk));
            in.read(buf.data(), n);
            write_to(out, buf.data(), n);
            left -= static_cast<std::int64_t>(n);
        }
        // The length after the body must repeat the one before it; a difference means the reading
        // has lost its place among the records.
        if (in.length_word() != len) in.bad(vtio::err_corrupt);
        write_to(out, lw, 4);
    }
    // More than the top-level copy left here means a loop was begun and never ended.
    if (stack.size() != 1) unbalanced(axsfile);

    // 5. the top-level copy goes; every loop file is reopened for reading
    for (std::int32_t i = 1; i <= vt_list_int::list_int_size(unit_list); ++i) {
        std::int32_t unit = vt_list_int::list_int_get(unit_list, i);
        vtio::UnitInfo info;
        // The name is asked for while the unit is still open, as it is needed for the reopening
        // after the close.
        vtio::inquire_unit(unit, info);
        if (i == 1) {
            // The copy was needed only as a place for records outside the loops; the statement
            // file itself is read for those, so the copy is deleted and its unit given back.
            clfile(unit, "delete", errmes);
            vtunit("end", unit, errmes);
            continue;
        }
        clfile(unit, "keep", errmes);
        // The files were written as plain bytes with length words round each body, and are opened
        // again as unformatted so that they can be read record by record.
        opseq(unit, info.name, "old", "unformatted", 0, acrecl, ok, errmes);
        if (!ok) {
            std::error_code ec;
            std::filesystem::remove(info.name, ec);
            errmes = "E-Unable to open essential file " + info.name;
            termination::error_stop(split_name, errmes, termination::user_err_id);
            return;
        }
        std::int32_t marked = unit;
        vtuni2("tempcopy", marked, "", errmes);
        termination_types::set_file_handle(unit, split_description, "delete");
    }

    // 6. the statement file itself at position 1
    vt_list_int::list_int_set(unit_list, axsun, 1);
    // Leaves the unit closed, so that kxoaxf can open the file on it in unformatted form.
    clseq(axsun, "keep", errmes);
    termination_types::delete_file_handle(axsun);
}

void assign_loop_axs_files(std::int32_t numloop) {
    constexpr std::string_view name = "assign_loop_axs_files";
    vt_callinfo::scope trace(name);
    const std::int32_t nfiles = vt_list_int::list_int_size(unit_list);
    auto stop = [&](std::string_view text, std::int32_t cls) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n %% The LOOP records of the Auxiliary Table file do not match the ",
                               "LOOP files of the Auxiliary Statement file.");
        termination::error_stop(name, text, cls);
    };
    if (nfiles < 1) stop("E-Auxiliary Statement file not split", termination::user_err_id);
    // Replays the nesting of the split with the table file's records. Begin, begin, end, begin,
    // end, end take list positions 2, 3, 2, 4, 2, 1 in turn, where position 1 is the statement
    // file.
    std::vector<std::int32_t> stack{vt_list_int::list_int_get(unit_list, 1)};
    std::int32_t counter = 1;
    for (std::int32_t r = 1; r <= numloop; ++r) {
        kdkxcom1::tploopig& e = kdkxcom1::loopigarray[static_cast<std::size_t>(r - 1)];
        if (e.beginendtype == 'b') {
            // Goes up at each begin and never comes down, since loop files are numbered by order
            // of beginning and not by depth.
            ++counter;
            if (counter > nfiles) stop("E-LOOP record without its loop file", termination::user_err_id);
            stack.push_back(vt_list_int::list_int_get(unit_list, counter));
        } else if (e.beginendtype == 'e') {
            if (stack.size() < 2) stop("Stack not done", termination::user_err_id);
            stack.pop_back();
        }
        // Stored after the push or pop: a begin record switches to its loop's own file, and an end
        // record switches back to the file round it.
        e.switch_axsun = stack.back();
    }
    if (stack.size() != 1) stop("Stack not done", termination::user_err_id);
}

void reset() {
    if (unit_list.list_size < 0) return;
    std::string errmes;
    // Starts at 2 because position 1 holds the statement file's unit after a finished split, and
    // that file must not be deleted.
    for (std::int32_t i = 2; i <= vt_list_int::list_int_size(unit_list); ++i) {
        std::int32_t unit = vt_list_int::list_int_get(unit_list, i);
        // A unit closed elsewhere in the meantime is passed over, so it is neither closed nor
        // given back a second time.
        if (vtio::is_open(unit)) {
            clfile(unit, "delete", errmes);
            vtunit("end", unit, errmes);
        }
    }
    vt_list_int::list_int_destroy(unit_list);
}

// Lives from split_axs_loops through assign_loop_axs_files to reset. After a split, position 1 is
// the statement file and position k + 1 the file of the k-th begin record.
vt_list_int::list_int unit_list;

}  // namespace axs_splitting
