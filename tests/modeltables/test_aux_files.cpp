// Naming, opening and splitting the auxiliary files, the statement file's header records and the
// identity checks, against the model input writer's files and small hand-made statement files.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "aux_fixture.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/vtcm.hpp"
#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "fuzz/aux_file_reads.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "support/death_helpers.hpp"
#include "runtime/termination.hpp"

namespace {

namespace mi = model_identity;

// Records of the unformatted file on unit, each whole.
std::vector<std::string> records_of(std::int32_t unit) {
    // Rewinds first, so the result does not depend on where the unit stood, and leaves the unit at
    // its end. Any nonzero status ends the loop, so a read error looks like the end of the file; a
    // damaged file shows up as a shorter list.
    std::vector<std::string> v;
    std::string msg;
    vtio::rewind_unit(unit, msg);
    for (;;) {
        std::vector<std::byte> r;
        if (vtio::read_record_all(unit, r, msg) != 0) break;
        v.emplace_back(reinterpret_cast<const char*>(r.data()), r.size());
    }
    return v;
}

TEST_F(AuxFiles, Norvak3OpensSplitsAndReadsItsStatementFile) {
    const model_inputs::options o = inputs(mi::norvak3);
    open_aux(mi::norvak3);
    EXPECT_TRUE(kxlg1::axsop);
    EXPECT_TRUE(kxlg1::axtop);
    EXPECT_NE(out.text().find("Auxiliary Statement File"), std::string::npos);
    EXPECT_NE(out.text().find("\n Auxiliary Table File was created by KELDO at 12:21:22 on 28-SEP-2018\n"),
              std::string::npos)
        << out.text();

    // one loop file holding the begin and the end record
    ASSERT_EQ(vt_list_int::list_int_size(axs_splitting::unit_list), 2);
    // Entry 1 of the list is the statement file itself; the loop files follow from entry 2, in the
    // order of their begin records.
    EXPECT_EQ(vt_list_int::list_int_get(axs_splitting::unit_list, 1), kxun1::axsun);
    const std::int32_t loopun = vt_list_int::list_int_get(axs_splitting::unit_list, 2);
    EXPECT_EQ(records_of(loopun), (std::vector<std::string>{loop_rec(14, 'b'), loop_rec(16, 'e')}));
    EXPECT_EQ(temp_files().size(), 1u);

    // the header records equal what the writer wrote
    const model_inputs::model_description d = model_inputs::describe_model(o);
    // The flag is set beforehand so that the false expected below can only come from kxraxs
    // clearing it. StatementFileSectionsAndVersion shows the other side, where a count of 3 leaves
    // the flag as the caller set it.
    axs_contents a;
    a.pgdocp = true;
    kxraxs(kxun1::axsun, axs_layout_version, a, e);
    EXPECT_EQ(a.numig, d.axs.benf2[0]);
    EXPECT_EQ(a.tcsrig, d.axs.benf2[1]);
    EXPECT_EQ(a.numin, d.axs.numin);
    EXPECT_EQ(a.numfm, d.axs.numfm);
    EXPECT_EQ(a.mxqrop, d.axs.qren[3]);
    EXPECT_EQ(a.mxqrstr, d.axs.qren[8]);
    EXPECT_TRUE(a.pgdowr);
    EXPECT_TRUE(a.allexs);
    EXPECT_FALSE(a.pgdoeq);
    EXPECT_EQ(a.numcs, 4);
    EXPECT_EQ(a.numst, 3);
    EXPECT_EQ(a.numfl, 2);
    EXPECT_EQ(a.numrd, 3);
    EXPECT_EQ(a.numwr, 1);
    EXPECT_EQ(a.ncsstn, 5);
    EXPECT_EQ(a.nwrpg, 1);
    EXPECT_EQ(a.inffil, "/models/norvak/norvak3.inf");
    EXPECT_EQ(a.datexs, mi::norvak3.stamp);
    EXPECT_FALSE(a.pgdocp);  // no complementarities
    EXPECT_EQ(a.numigo, a.numig);
    EXPECT_EQ(a.numflo, a.numfl);
    EXPECT_TRUE(a.dowro);

    // identity: same run, same release and compiler; the informative name
    std::string datext;
    // Three stamps meet here: the one kxraxs took from the statement file, the one in the table
    // file on axtun, which comes back in datext, and the program's own. When all three agree the
    // call returns; a difference ends the run.
    kxcaxd("kx", a.datexs, datext, kxun1::axtun, mi::norvak3.stamp, e);
    EXPECT_EQ(datext, mi::norvak3.stamp);
    kxbas1::iskxprog = true;
    kxcgrn(kxun1::axtun, e);
    std::string inpnv;
    // Besides building the short name, kxipnv stores the full path of the model file in
    // kdlfilename; the name in brackets keeps only the last part of that path.
    kxipnv("kx", mi::norvak3.prognv, kxun1::axtun, inpnv, e);
    EXPECT_EQ(inpnv, "<norvak3 28-SEP-2018> [norvak3.kdl]");
    EXPECT_EQ(kxbas1::kdlfilename, "/models/norvak/norvak3.kdl");
    EXPECT_NE(out.text().find("[No KELDO STI file used when KELDO was run.]"), std::string::npos);
}

TEST_F(AuxFiles, ProgramPathBeatsTheGivenNames) {
    inputs(mi::norvak1);
    vtbas1_variables::programfullpathnameknown = true;
    vtbas1_variables::programfullpathname = (dir / "norvak1.EXE").string();
    // Both names point at files that do not exist, so the opening can succeed only if kxoaxf
    // replaces them. It takes the program's path without its extension, norvak1.EXE giving
    // norvak1, and writes the result back into both arguments.
    kxbas1::axsfil = "nowhere";
    kxbas1::axtfil = "nowhere";
    kxoaxf("kx", kxbas1::axsfil, kxbas1::axtfil, kxun1::axsun, kxun1::axtun, kxlg1::axsop, kxlg1::axtop, false, e);
    EXPECT_EQ(kxbas1::axsfil, (dir / "norvak1").string());
    EXPECT_EQ(kxbas1::axtfil, kxbas1::axsfil);
    EXPECT_TRUE(kxlg1::axtop);
    // no LOOP: only the statement file in the list, no loop file left
    EXPECT_EQ(vt_list_int::list_int_size(axs_splitting::unit_list), 1);
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(AuxFiles, CommandFileStatementNamesTheFiles) {
    inputs(mi::norvak1);
    vtbas1_variables::cmdfil = (dir / "norvak1.cmf").string();
    // The statement storage is global, so it is reset here and again at the end. The checks in
    // between are EXPECT ones, which do not leave the test, so the second reset is reached even
    // when one of them fails.
    vtcm::reset();
    vtcm::vtalcmfl(1, e);
    vtcm::numcmflines = 1;
    // The <cmf> part is replaced by the Command file's name without its extension: with cmdfil
    // ending in norvak1.cmf, both auxiliary names become the norvak1 path in the same folder.
    vtcm::cmflines(1) = "auxiliary files = <cmf> ;";
    // The order of these calls matters. The first kxrcmf pass runs on storage for one statement,
    // and the second vtalcm call takes its sizes from ncm and cmst(1) as that pass left them; only
    // then can the second pass run.
    vtcm::vtalcm("p", 1, 1, e);
    kxrcmf(true, e);
    vtcm::vtalcm("d", vtcm::ncm, vtcm::cmst(1), e);
    kxrcmf(false, e);
    kxbas1::axsfil = "nowhere";
    kxoaxf("kx", kxbas1::axsfil, kxbas1::axtfil, kxun1::axsun, kxun1::axtun, kxlg1::axsop, kxlg1::axtop, true, e);
    EXPECT_EQ(kxbas1::axsfil, (dir / "norvak1").string());
    EXPECT_EQ(kxbas1::axtfil, kxbas1::axsfil);
    EXPECT_TRUE(kxlg1::axtop);
    vtcm::reset();
}

// Nested loops: the outer file holds the inner begin record but not the inner body.
TEST_F(AuxFiles, NestedLoopsSplitIntoOneFilePerLoop) {
    const std::string big(50000, 'x');  // longer than the copy buffer
    // Loop 2 to 8 encloses loop 4 to 6. Records 1 and 9 lie outside both and must reach no loop
    // file, while the lpXY record inside the inner loop has to be copied as an ordinary one
    // without opening a third loop.
    const std::vector<std::string> recs{"BCBC",          "    fm" + i4(1), loop_rec(2, 'b'), "    fm" + i4(3),
                                        loop_rec(4, 'b'), big,             "    lpXY",       loop_rec(6, 'e'),
                                        "    ab" + i4(7) + "b", loop_rec(8, 'e'), "    wr" + i4(9)};
    std::string bytes;
    for (const std::string& r : recs) bytes += framed(r);
    write_bytes("nest.axs", bytes);
    std::int32_t axsun = 0;
    vtunit("new", axsun, e);
    axs_splitting::split_axs_loops(axsun, (dir / "nest.axs").string());
    // Fatal on purpose, because the next lines read entries 2 and 3 of the list.
    ASSERT_EQ(vt_list_int::list_int_size(axs_splitting::unit_list), 3);
    const std::int32_t outer = vt_list_int::list_int_get(axs_splitting::unit_list, 2);
    const std::int32_t inner = vt_list_int::list_int_get(axs_splitting::unit_list, 3);
    // The inner loop's end record goes to the inner file alone. After it the copying returns to
    // the outer file, which therefore goes straight from begin record 4 to record 7.
    EXPECT_EQ(records_of(outer), (std::vector<std::string>{loop_rec(2, 'b'), "    fm" + i4(3), loop_rec(4, 'b'),
                                                           "    ab" + i4(7) + "b", loop_rec(8, 'e')}));
    EXPECT_EQ(records_of(inner), (std::vector<std::string>{loop_rec(4, 'b'), big, "    lpXY", loop_rec(6, 'e')}));
    // The split leaves the statement file closed although its unit number stays in the list, so
    // code that reads it afterwards has to open it first.
    EXPECT_FALSE(vtio::is_open(axsun));
    EXPECT_EQ(temp_files().size(), 2u);

    // the loop table gets: outer file, inner file, outer file, the statement file
    const char kinds[] = {'b', 'b', 'e', 'e'};
    for (std::size_t r = 0; r < 4; ++r) kdkxcom1::loopigarray[r].beginendtype = kinds[r];
    axs_splitting::assign_loop_axs_files(4);
    EXPECT_EQ(kdkxcom1::loopigarray[0].switch_axsun, outer);
    EXPECT_EQ(kdkxcom1::loopigarray[1].switch_axsun, inner);
    EXPECT_EQ(kdkxcom1::loopigarray[2].switch_axsun, outer);
    EXPECT_EQ(kdkxcom1::loopigarray[3].switch_axsun, axsun);

    // The loop files last until this reset, which deletes them from disk; the two counted above
    // must be gone afterwards.
    axs_splitting::reset();
    EXPECT_TRUE(temp_files().empty());
}

// Damaged statement files stop cleanly and leave no loop file behind.
TEST_F(AuxFiles, DamagedStatementFilesStop) {
    struct bad_case {
        const char* what;
        std::string bytes;
        const char* text;
    };
    // This prefix ends with a loop still open, so in the cases built on it the loop file already
    // exists when the damage is met, and the stop has to delete it. On its own it is also the
    // begin without end.
    const std::string good = framed("BCBC") + framed(loop_rec(2, 'b'));
    const bad_case cases[] = {
        {"negative length", good + i4(-5) + "abcd", "Bad Read in axs file"},
        {"lengths disagree", good + i4(3) + "abc" + i4(4), "Bad Read in axs file"},
        {"length past the end", good + i4(400) + "abc", "Bad Read in axs file"},
        {"cut length word", good + "\x01\x00", "Bad Read in axs file"},
        {"end without begin", framed(loop_rec(3, 'e')), "E-Unmatched LOOP records"},
        {"begin without end", good, "E-Unmatched LOOP records"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes("bad.axs", c.bytes);
        const std::string tmp = (dir / "tmp").string();
        // The statement runs in a child process, so its unit and open files never reach this one;
        // only the folder on disk is shared, and that is what the check after it looks at. The
        // pattern is matched against the child's standard error, hence the redirection of the
        // terminal output as the first step.
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                std::int32_t u = 0;
                vtunit("new", u, e);
                axs_splitting::split_axs_loops(u, (dir / "bad.axs").string());
            },
            ::testing::ExitedWithCode(1), c.text);
        EXPECT_TRUE(temp_files().empty());
    }
}

// A run that ends, normally or by a stop, leaves no loop file behind.
TEST_F(AuxFiles, NoLoopFileSurvivesTheEndOfARun) {
    // Written once by the parent, since both children only read these files. The model needs a
    // LOOP: norvak1 has none, so opening it would leave nothing to delete and the test would prove
    // nothing.
    inputs(mi::norvak3);
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            open_aux(mi::norvak3);
            termination::vtstop(" ");
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            open_aux(mi::norvak3);
            termination::error_stop("TEST", "E-Stop after the splitting", termination::user_err_id);
        },
        ::testing::ExitedWithCode(1), "E-Stop after the splitting");
    EXPECT_TRUE(temp_files().empty());
}

// The damaged variants of the writer end with their texts.
TEST_F(AuxFiles, VariantsStopWithTheirTexts) {
    struct variant_case {
        const char* variant;
        const char* text;
    };
    // Each pattern joins the explaining text to the closing E- text, so a stop with the right
    // ending but the wrong explanation does not pass.
    const variant_case cases[] = {
        {"xsvn61", "RQVNO=62 but version number on AXS/QRS file is 61.*E-Incompatible Auxiliary files"},
        {"stale-stamp", "Program and Auxiliary files were created at different times.*E-PG date problem"},
        {"ax-mismatch", "Auxiliary files were created at different times.*E-AX date problem"},
        {"release", "Keldo Release number=.*E-KELDO and libraries from different Vortane releases"},
    };
    for (const variant_case& c : cases) {
        SCOPED_TRACE(c.variant);
        // The three numbers are the sizes of the model's sets; the last argument picks the damage.
        inputs(mi::norvak1, 4, 3, 20, c.variant);
        // The checks run in sequence: layout version in kxraxs, stamps in kxcaxd, release in
        // kxcgrn. A variant that slips through all of them reaches vtstop, which exits with 0 and
        // so fails the expected code 1.
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                kxbas1::iskxprog = true;
                open_aux(mi::norvak1);
                axs_contents a;
                kxraxs(kxun1::axsun, axs_layout_version, a, e);
                std::string datext;
                kxcaxd("kx", a.datexs, datext, kxun1::axtun, mi::norvak1.stamp, e);
                kxcgrn(kxun1::axtun, e);
                termination::vtstop(" ");
            },
            ::testing::ExitedWithCode(1), c.text);
    }
}

TEST_F(AuxFiles, MissingFilesStopWithTheirNames) {
    // Nothing has been written yet, so the statement file is the first one missed. The second half
    // writes both files and removes only the table file, which lets the opening get past the
    // statement file.
    VT_EXPECT_STOP(open_aux(mi::norvak1), 1,
                   "Unable to open Auxiliary Statement file: .*norvak1.axs.*Inputs have been taken from the Command "
                   "file:.*E-Unable to open Auxiliary Statement file");
    const model_inputs::options o = inputs(mi::norvak1);
    std::filesystem::remove(model_inputs::table_file_name(o));
    VT_EXPECT_STOP(open_aux(mi::norvak1), 1, "Table File.*E-Unable to open Auxiliary Table file");
}

TEST_F(AuxFiles, StatementFileSectionsAndVersion) {
    // sections out of order are found; a missing version shows "missing"
    auto rec = [&](std::initializer_list<std::int32_t> v) {
        // Data records start with four blanks, whereas a section's opening record is its
        // four-letter name alone.
        std::string r = "    ";
        for (std::int32_t x : v) r += i4(x);
        return framed(r);
    };
    // Values count up through the section, so a field taken from the wrong place gives a visibly
    // wrong number: numcvc 1 is the first value of the first record and topvcoccinfo 11 the last
    // value of the fifth. In QREN the ninth value gives mxqrstr 9.
    const std::string benf = framed("BENF") + rec({1, 2, 3, 4}) + rec({5, 6, 7}) + rec({8}) + rec({9}) + rec({10, 11});
    const std::string qren = framed("QREN") + rec({1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::string bpnf = framed("BPNF") + rec({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) +
                       rec({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 3}) + rec({1, 2, 3, 4, 5}) +
                       framed("    " + std::string(512, 'i')) + framed("    " + std::string(40, 's'));
    write_bytes("order.axs", framed("XSVN") + rec({62}) + qren + bpnf + benf + framed("BCBC"));
    std::int32_t u = 0;
    vtunit("new", u, e);
    std::int32_t acrecl = 0;
    bool ok = false;
    opseq(u, (dir / "order.axs").string(), "old", "unformatted", 0, acrecl, ok, e);
    ASSERT_TRUE(ok);
    axs_contents a;
    a.pgdocp = true;
    kxraxs(u, 62, a, e);
    EXPECT_EQ(a.numcvc, 1);
    EXPECT_EQ(a.topvcoccinfo, 11);
    EXPECT_EQ(a.mxqrstr, 9);
    EXPECT_TRUE(a.pgdoeq);
    EXPECT_EQ(a.numcp, 3);
    EXPECT_TRUE(a.pgdocp);  // left as the caller set it
    EXPECT_EQ(a.datexs, std::string(40, 's'));
    std::string m;
    // Closed but not given back: the children below inherit the unit number and open their own
    // files on it. What they store in acrecl and ok stays in the child.
    vtio::close_unit(u, false, m);

    // a file that ends inside BENF, after any of its first four records, stops there
    const std::string benf_records[] = {rec({1, 2, 3, 4}), rec({5, 6, 7}), rec({8}), rec({9})};
    // BENF is put last here so that the end of the file follows directly on its last record. The
    // text grows by one record a turn: the first turn ends at the read of record two, the fourth
    // at the read of record five.
    std::string cut = framed("XSVN") + rec({62}) + qren + bpnf + framed("BENF");
    for (const std::string& r : benf_records) {
        cut += r;
        write_bytes("short.axs", cut);
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                opseq(u, (dir / "short.axs").string(), "old", "unformatted", 0, acrecl, ok, e);
                axs_contents b;
                kxraxs(u, 62, b, e);
            },
            ::testing::ExitedWithCode(1),
            "end of file reached during\n.* a read statement from unit number [0-9]+\\.\n.* File is: .*short\\.axs\n"
            "(.|\n)*ERROR RETURN FROM ROUTINE:KXRAXS");
    }

    // There is no XSVN section at all, so the version has no number to show and the message says
    // missing instead.
    write_bytes("nover.axs", benf + qren + bpnf);
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            opseq(u, (dir / "nover.axs").string(), "old", "unformatted", 0, acrecl, ok, e);
            axs_contents c;
            kxraxs(u, 62, c, e);
        },
        ::testing::ExitedWithCode(1), "version number on AXS/QRS file is missing.*E-Incompatible Auxiliary files");
    // The -1 stands where the well-formed file above had numcvc 1. A negative count has to stop in
    // the reader, before anything is sized by it.
    write_bytes("neg.axs", framed("XSVN") + rec({62}) + qren + bpnf + framed("BENF") + rec({-1, 0, 0, 0}) +
                               rec({5, 6, 7}) + rec({8}) + rec({9}) + rec({10, 11}));
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            opseq(u, (dir / "neg.axs").string(), "old", "unformatted", 0, acrecl, ok, e);
            axs_contents c;
            kxraxs(u, 62, c, e);
        },
        ::testing::ExitedWithCode(1), "NUMCVC as -1.*E-Negative count");
    // Here a section is cut short by the name of the next one, not by the end of the file: QREN
    // follows the first of BENF's five records. The pattern asks only for the routine's name.
    write_bytes("cut.axs", framed("XSVN") + rec({62}) + framed("BENF") + rec({1, 2, 3, 4}) + qren +
                               framed("BPNF") + framed("    ab"));
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            opseq(u, (dir / "cut.axs").string(), "old", "unformatted", 0, acrecl, ok, e);
            axs_contents c;
            kxraxs(u, 62, c, e);
        },
        ::testing::ExitedWithCode(1), "KXRAXS");
}

TEST_F(AuxFiles, AbbreviatedAndInformativeNames) {
    std::string s;
    // The text in parentheses is dropped. For the qr name, the word Version and its number shrink
    // to v41 and the month to three letters, but with Release in its place the whole name stays as
    // it was, month included.
    abtpnv("kx", "<norvak3 28-SEP-2018 (a KELDO-generated program)>", s, e);
    EXPECT_EQ(s, "<norvak3 28-SEP-2018>");
    abtpnv("qr", "<QUORIN Version 41 September 2018>", s, e);
    EXPECT_EQ(s, "<QUORIN v41 Sep 2018>");
    abtpnv("qr", "<QUORIN Release 41 September 2018>", s, e);
    EXPECT_EQ(s, "<QUORIN Release 41 September 2018>");

    struct month_case {
        const char* in;
        const char* out;
        bool found;
    };
    // Letter case is ignored and a match comes back as the three-letter form. Without a match the
    // output is still filled, with the input padded to three characters as in "Se ", so a caller
    // has to look at found and not at the text.
    for (const month_case& c : {month_case{"SEPTEMBER", "Sep", true}, month_case{"sEp", "Sep", true},
                                month_case{"Se", "Se ", false}, month_case{"xyz", "xyz", false}}) {
        bool found = false;
        std::string m;
        ssmnth(c.in, found, m, e);
        EXPECT_EQ(m, c.out) << c.in;
        EXPECT_EQ(found, c.found) << c.in;
    }
}

// The informative name never passes 70 characters: the file names are shortened or left out.
TEST_F(AuxFiles, InformativeNameRules) {
    struct name_case {
        std::string prognv, kdl, sti, expected;
    };
    // This name is 62 characters long. A blank and two brackets would bring it to 65 and leave 5
    // for file names, so they are left out altogether. In the last case the 50-character name
    // leaves 17: the 34-character file name is cut to eleven letters plus "...kdl", which gives
    // exactly 70.
    const std::string a62 = "<" + std::string(60, 'p') + ">";
    const name_case cases[] = {
        {"<m 1-JAN-2020 (a KELDO-generated program)>", "/d/model.kdl", "", "<m 1-JAN-2020> [model.kdl]"},
        {"<m 1-JAN-2020 (a KELDO-generated program)>", "/d/model.kdl", "/d/run.sti",
         "<m 1-JAN-2020> [model.kdl,run.sti]"},
        {a62, "/d/model.kdl", "", a62},
        {a62, "/d/model.kdl", "/d/run.sti", a62},
        {"<" + std::string(48, 'q') + ">", "/d/" + std::string(30, 'k') + ".kdl", "",
         "<" + std::string(48, 'q') + "> [" + std::string(11, 'k') + "...kdl]"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string path = (dir / "names.axt").string();
        std::int32_t u = 0;
        vtunit("new", u, e);
        vtio::OpenOptions oo;
        oo.status = "replace";
        oo.access = vtio::Access::stream;
        oo.form = vtio::Form::unformatted;
        std::string msg;
        ASSERT_EQ(vtio::open_unit(u, path, oo, msg), 0);
        // The index entry must exist before putcv writes the header and is removed before the unit
        // is closed. The file is then opened anew through opsfpn, so kxipnv reads it as a finished
        // table file.
        har_files::ensure_har_file_index(u);
        vt::array1<std::string> names(2);
        names(1) = c.kdl;
        names(2) = c.sti;
        putcv(u, "TSFN", names, 2, 1, 2, 256, "Model file and Stored-input file", e);
        har_files::remove_har_file_index(u);
        vtio::close_unit(u, false, msg);
        std::int32_t acrecl = 0;
        bool ok = false;
        opsfpn(u, path, "old", "header", 0, acrecl, ok, e);
        ASSERT_TRUE(ok);
        std::string inpnv;
        kxipnv("kx", c.prognv, u, inpnv, e);
        EXPECT_EQ(inpnv, c.expected);
        EXPECT_LE(inpnv.size(), 70u);
        // Each turn takes a new unit, so the handle and the unit number are given back here along
        // with the file.
        clseq(u, "keep", e);
        termination_types::delete_file_handle(u);
        vtunit("end", u, e);
    }
}

TEST_F(AuxFiles, StampsCompareOverTheWholeFieldWithCase) {
    inputs(mi::norvak1);
    open_aux(mi::norvak1);
    std::string datext;
    const std::string stamp(mi::norvak1.stamp);
    kxcaxd("kx", stamp + "   ", datext, kxun1::axtun, stamp, e);  // trailing blanks do not count
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            std::string upper = stamp;
            upper[0] = 'A';
            kxcaxd("kx", upper, datext, kxun1::axtun, upper, e);
        },
        ::testing::ExitedWithCode(1), "E-AX date problem");
}

}  // namespace

// Inputs that fuzzing found, each the statement file (after its 4-byte length) and then the table
// file, read as a program reads them at start-up: each ends in its stop, never in arithmetic
// that overflows.
TEST_F(AuxFiles, FuzzFindingsEndInTheirStop) {
    struct finding {
        const char* file;
        std::vector<std::string> lines;
    };
    const finding cases[] = {
        {"overflow-table-count-sum",
         {"\n  %% Header 'CNIN' of the Auxiliary Table file counts 16777217 arguments up to row 1,\n"
          "    but the argument list has 5.\n",
          "ERROR RETURN FROM ROUTINE:KXRXT1", "E-Auxiliary Table file count out of range"}},
    };
    for (const finding& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(VT_TEST_DATA_DIR) + "/../../fuzz/corpus/fuzz_aux_files/" + c.file,
                         std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // A corpus file that cannot be opened gives no bytes and ends here. The check also keeps
        // the subtraction of 4 below from wrapping round.
        ASSERT_GE(bytes.size(), 4u);
        std::uint32_t axs_size = 0;
        std::memcpy(&axs_size, bytes.data(), 4);
        // The stored length may be larger than what follows it. With 10 bytes in all and a length
        // of 100 it becomes 6: the statement file gets those 6 bytes, and the table file starts at
        // offset 10, the end of the data, and is empty.
        axs_size = std::min<std::uint32_t>(axs_size, static_cast<std::uint32_t>(bytes.size() - 4));
        write_bytes("found.axs", bytes.substr(4, axs_size));
        write_bytes("found.axt", bytes.substr(4 + axs_size));
        std::string pattern;
        // Other output may stand between the expected texts, line breaks included, but their order
        // is fixed.
        for (const std::string& l : c.lines) pattern += (pattern.empty() ? "" : "(.|\n)*") + l;
        // Input that is read through to the end exits with 0, and a child killed by a signal has
        // not exited at all, so both fail the expected code 1.
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                vt_fuzz::read_aux_files((dir / "found").string());
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), pattern);
    }
}
