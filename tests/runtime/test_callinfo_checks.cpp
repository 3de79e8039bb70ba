// The call-information stack, the system constants, the open-file registry and the checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "child_run.hpp"
#include "end_fixture.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

using vt_test::run_in_child;
using vt_test::start_run;

namespace {

// Runs the call-information stack, the constant lookups, the open-file registry and the argument
// checks, and compares their state and printed text with exact expectations. Most tests begin with
// start_run, which leaves the program label as the first stack entry, so depths count from 1.
// Cases that end the run, or whose whole output matters, go through run_in_child, and the parent
// then checks the exit code and the captured streams. The registry tests reset their own shared
// chain instead. This leaf and its caller below give the tracing tests a nested pair of routines
// at levels 4 and 2.
void traced_leaf() { vt_callinfo::scope ci("VTISDG", 4); }
// The inner routine has the higher level, so a trace level of 2 shows only this one, and a level
// of 4 shows both.
void traced_middle() {
    vt_callinfo::scope ci("VTBNF1", 2);
    traced_leaf();
}

}  // namespace

TEST(CallInfo, GuardPushesAndPopsOnEveryReturn) {
    start_run();
    {
        vt_callinfo::scope a("ROUTA");
        {
            vt_callinfo::scope b("ROUTB");
            // The program label, ROUTA and ROUTB make three entries.
            EXPECT_EQ(vt_callinfo::cinfo.stack_ptr, 3);
            // Entries are blank-padded to 32 characters: 5 for the name and 27 blanks.
            EXPECT_EQ(vt_callinfo::stack_entry(3), std::string("ROUTB") + std::string(27, ' '));
        }
        EXPECT_EQ(vt_callinfo::cinfo.stack_ptr, 2);
    }
    EXPECT_EQ(vt_callinfo::cinfo.stack_ptr, 1);
    // Names get an id only when they are traced or timed, so a plain run leaves the dictionary
    // empty.
    EXPECT_EQ(vt_dict_str_int::dict_str_int_size(vt_callinfo::cinfo.routine_id_dict), 0);  // no tracing
}

TEST(CallInfo, DepthBeyondThousandGrowsTheStack) {
    start_run();
    // Push and pop must be given the same string object, not just equal text, so one static string
    // serves all 1500 calls.
    static const std::string name = "DEEP";
    for (int i = 0; i < 1500; ++i) vt_callinfo::callinfo_push(name);
    EXPECT_EQ(vt_callinfo::cinfo.stack_ptr, 1501);
    for (int i = 0; i < 1500; ++i) vt_callinfo::callinfo_pop(name);
    EXPECT_EQ(vt_callinfo::cinfo.stack_ptr, 1);
}

TEST(CallInfo, TraceLevelTwoTracesLevelsOneAndTwo) {
    auto r = run_in_child([] {
        start_run({"-cmf", "x.cmf", "--trace=2"});
        traced_middle();
        // The label's closing line is written only when it is popped, and nothing else here pops
        // it.
        vt_callinfo::callinfo_pop(vt_test::program_label);
        std::exit(0);
    });
    EXPECT_EQ(r.code, 0);
    // The times differ from run to run, so only their form is matched. VTISDG, at level 4, must be
    // absent.
    std::regex expected(
        "^ 1 >>>KX_PROGRAM\n"
        " 2 >>>>>>VTBNF1\n"
        " 2 <<<<<<VTBNF1 Time: [0-9]+\\.[0-9]{3}/[0-9]+\\.[0-9]{3}\n"
        " 1 <<<KX_PROGRAM Time: [0-9]+\\.[0-9]{3}/[0-9]+\\.[0-9]{3}\n$");
    EXPECT_TRUE(std::regex_match(r.out, expected)) << r.out;
}

TEST(CallInfo, TraceZeroPrintsNothing) {
    auto r = run_in_child([] {
        start_run({"--trace=0"});
        traced_middle();
        // The exit code carries the trace flag out of the child: 0 means tracing is still switched
        // on, although level 0 prints nothing for these routines.
        std::exit(vt_callinfo::cinfo.trace ? 0 : 3);
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
}

TEST(CallInfo, TraceAccumulatesPairs) {
    start_run({"--trace=4"});
    traced_middle();
    traced_middle();
    const auto& c = vt_callinfo::cinfo;
    // Ids follow the order of first push: 1 is the label, 2 is VTBNF1 and 3 is VTISDG. The second
    // round of calls adds no new names.
    ASSERT_EQ(vt_list_str::list_str_size(c.id_to_name_list), 3);
    EXPECT_EQ(vt_list_str::list_str_get(c.id_to_name_list, 1).chars(), "KX_PROGRAM");
    auto calls = [&](std::int32_t callee, std::int32_t caller) {
        // The key order is callee first, then caller, and element 0 of the stored vector is the
        // number of calls. For example, {3, 2} holds the calls of VTISDG made from VTBNF1.
        const std::int32_t key[2] = {callee, caller};
        return vt_dict_ivec_ivec::dict_ivec_ivec_get(c.accum_info, key)[0];
    };
    EXPECT_EQ(calls(1, 1), 0);  // the label is never popped here
    EXPECT_EQ(calls(2, 1), 2);
    EXPECT_EQ(calls(3, 2), 2);
}

TEST(CallInfo, TimeSummaryAndCallGraphFile) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string dir = ::testing::TempDir() + "vt_callgraph_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    auto r = run_in_child([&] {
        // The call-graph file is written to the current folder, so the child moves to the
        // temporary one first. Exit code 3 tells a failed move apart from a failed report.
        if (::chdir(dir.c_str()) != 0) std::exit(3);
        start_run({"--trace=4"});
        vt_callinfo::cinfo.trace = false;  // keep the output to the table
        traced_middle();
        traced_middle();
        vt_callinfo::print_time_summary();
        std::exit(0);
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("        SUBROUTINE NAME        | # of calls | Total Time | Self Time  |  Average   |   Max\n"),
              std::string::npos) << r.out;
    const std::string graph = vt_test::slurp(dir + "/test.callgraphevents");
    // Comparing the result of rfind from position 0 with 0 tests that the file starts with this
    // text.
    EXPECT_EQ(graph.rfind("events:Walltime\nsummary:", 0), 0u) << graph;
    EXPECT_NE(graph.find("fn=(1) KX_PROGRAM\n1 "), std::string::npos) << graph;
    // In the call graph the caller comes first, as fn, and then the callee, as cfn, with two calls
    // for the two rounds.
    EXPECT_NE(graph.find("fn=(1)\ncfn=(2)\ncalls=2 1\n1 "), std::string::npos) << graph;
    EXPECT_NE(graph.find("fn=(2)\ncfn=(3)\ncalls=2 1\n1 "), std::string::npos) << graph;
    // The label is never popped, so it must not appear as anyone's callee.
    EXPECT_EQ(graph.find("cfn=(1)"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(CallInfo, BadTraceOptions) {
    struct bad_case {
        const char* arg;
        int code;
        // A null pointer means that the error text is not compared, only the exit code.
        const char* err;
    };
    const bad_case cases[] = {
        {"--trace", 1, "STOP cmd has to be --trace=info_level\n"},
        {"--trace:3", 1, "STOP cmd has to be --trace=info_level\n"},
        {"--trace=abc", 2, nullptr},
    };
    for (const bad_case& c : cases) {
        // The child body never exits by itself, so the exit code has to come from start_run
        // rejecting the option. The third case has the right form but no number after the sign,
        // and ends with code 2 instead of 1.
        auto r = run_in_child([&] { start_run({c.arg}); });
        EXPECT_EQ(r.code, c.code) << c.arg;
        if (c.err) {
            EXPECT_EQ(r.err, c.err) << c.arg;
        }
    }
}

TEST(CallInfo, PopMismatchAndEmptyPopEndTheRun) {
    auto r = run_in_child([] {
        start_run();
        static const std::string pushed = "ROUTA";
        const std::string other = "ROUTA";  // equal text, another object
        vt_callinfo::callinfo_push(pushed);
        // The texts are equal, so the report shows ROUTA on both sides, but pop compares the
        // objects and treats this as a mismatch.
        vt_callinfo::callinfo_pop(other);
    });
    EXPECT_EQ(r.code, 4);
    EXPECT_NE(r.out.find(" ERROR:Something went wrong with the callinfo counting:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Last Push From: ROUTA"), std::string::npos);
    EXPECT_NE(r.out.find("  Pop From : ROUTA\n ABORT NOW\n"), std::string::npos);
    EXPECT_NE(r.out.find(" CALLSTACK INFORMATION:\n"), std::string::npos);
    EXPECT_NE(r.out.find(" for help with this error\n"), std::string::npos);

    auto e = run_in_child([] {
        start_run();
        vt_callinfo::callinfo_pop(vt_test::program_label);
        // The first pop removes the label, the only entry, and this one finds the stack empty.
        vt_callinfo::callinfo_pop(vt_test::program_label);
    });
    EXPECT_EQ(e.code, 4);
    EXPECT_NE(e.out.find(" ERROR:Something went wrong with the callinfo counting:\n"), std::string::npos);
}

// Routines of level 0 run within every trace level, so without a trace they are still timed;
// between them, routines of other levels are neither traced nor timed, and the stack stays right.
TEST(CallInfo, RoutinesOfLevelZeroAmongOthers) {
    start_run();
    static const std::string zero = "ZERO";
    static const std::string one = "ONE";
    vt_callinfo::callinfo_push(zero, 0);
    vt_callinfo::callinfo_push(one, 1);
    vt_callinfo::callinfo_push(zero, 0);
    // The untimed routine still takes its place on the stack: the label plus three pushes.
    EXPECT_EQ(vt_callinfo::cinfo.stack_ptr, 4);
    EXPECT_EQ(vt_callinfo::stack_entry(2), "ZERO" + std::string(28, ' '));
    EXPECT_EQ(vt_callinfo::stack_entry(3), "ONE" + std::string(29, ' '));
    EXPECT_EQ(vt_callinfo::stack_entry(4), "ZERO" + std::string(28, ' '));
    vt_callinfo::callinfo_pop(zero, 0);
    vt_callinfo::callinfo_pop(one, 1);
    vt_callinfo::callinfo_pop(zero, 0);
    EXPECT_EQ(vt_callinfo::cinfo.stack_ptr, 1);
    const auto& c = vt_callinfo::cinfo;
    // Only ZERO was timed, so it alone has an id. Neither ONE nor the label was registered.
    ASSERT_EQ(vt_list_str::list_str_size(c.id_to_name_list), 1);
    EXPECT_EQ(vt_list_str::list_str_get(c.id_to_name_list, 1).chars(), "ZERO");
    // Both calls of ZERO are counted under the pair {1, 1}, because the routines directly above
    // them, the label and ONE, have no id to serve as caller.
    const std::int32_t key[2] = {1, 1};
    EXPECT_EQ(vt_dict_ivec_ivec::dict_ivec_ivec_get(c.accum_info, key)[0], 2);

    // A level-0 pop of another routine's name ends the run as any mismatch does.
    auto r = run_in_child([] {
        start_run();
        vt_callinfo::callinfo_push(one, 1);
        vt_callinfo::callinfo_pop(zero, 0);
    });
    EXPECT_EQ(r.code, 4);
    EXPECT_NE(r.out.find(" Last Push From: ONE"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Pop From : ZERO\n ABORT NOW\n"), std::string::npos) << r.out;
}

TEST(CallInfo, CallStackNamesTheCallerLast) {
    start_run();
    vt_callinfo::scope a("ROUTA");
    vt_output::terminal_capture cap;
    vt_callinfo::print_callstack("VTERR");
    // The given name is added below the stack only if it is not already the top entry: VTERR gets
    // a line of its own, while ROUTA is not repeated.
    vt_callinfo::print_callstack("ROUTA");
    EXPECT_EQ(cap.text(),
              " CALLSTACK INFORMATION:\n  \n \tKX_PROGRAM\n \tROUTA\n \tVTERR\n"
              " CALLSTACK INFORMATION:\n  \n \tKX_PROGRAM\n \tROUTA\n");
}

// The printed stack after pushes and pops that reuse depths: each line is the name pushed last at
// that depth, cut to 32 characters; nothing of a longer name popped before shows through.
TEST(CallInfo, CallStackAfterManyPushesAndPops) {
    start_run();
    static const std::string long_name = "A_ROUTINE_NAME_OF_FORTY_CHARACTERS_LONG_";  // 40 characters
    static const std::string spaced = "ROUTC   ";
    vt_callinfo::scope a("ROUTA");
    // Each round writes a 40-character name and a shorter one to the same two depths, which leaves
    // old text there for the shorter names pushed later.
    for (int round = 0; round < 50; ++round) {
        vt_callinfo::callinfo_push(long_name);
        vt_callinfo::callinfo_push(spaced);
        vt_callinfo::callinfo_pop(spaced);
        vt_callinfo::callinfo_pop(long_name);
    }
    vt_callinfo::callinfo_push(long_name);
    vt_callinfo::callinfo_pop(long_name);
    vt_callinfo::scope b("R");
    vt_callinfo::callinfo_push(long_name);
    vt_callinfo::callinfo_push(spaced);
    EXPECT_EQ(vt_callinfo::stack_entry(3), "R" + std::string(31, ' '));
    EXPECT_EQ(vt_callinfo::stack_entry(4), long_name.substr(0, 32));
    EXPECT_EQ(vt_callinfo::stack_entry(5), "ROUTC" + std::string(27, ' '));
    // A position above the top gives blanks, although this depth may have been used before, and so
    // does position 0.
    EXPECT_EQ(vt_callinfo::stack_entry(6), std::string(32, ' '));  // above the top
    EXPECT_EQ(vt_callinfo::stack_entry(0), std::string(32, ' '));
    {
        vt_output::terminal_capture cap;
        // The top entry was pushed with trailing blanks, yet it counts as the same name, so no
        // extra line is printed.
        vt_callinfo::print_callstack("ROUTC");
        // This name is not the top entry, so it is added, and in full: only names stored on the
        // stack are cut to 32 characters.
        vt_callinfo::print_callstack(long_name);
        EXPECT_EQ(cap.text(),
                  " CALLSTACK INFORMATION:\n  \n \tKX_PROGRAM\n \tROUTA\n \tR\n"
                  " \tA_ROUTINE_NAME_OF_FORTY_CHARACTE\n \tROUTC\n"
                  " CALLSTACK INFORMATION:\n  \n \tKX_PROGRAM\n \tROUTA\n \tR\n"
                  " \tA_ROUTINE_NAME_OF_FORTY_CHARACTE\n \tROUTC\n"
                  " \tA_ROUTINE_NAME_OF_FORTY_CHARACTERS_LONG_\n");
    }
    vt_callinfo::callinfo_pop(spaced);
    vt_callinfo::callinfo_pop(long_name);
    // The label, ROUTA and R remain; the two guards pop theirs when the test ends.
    EXPECT_EQ(vt_callinfo::cinfo.stack_ptr, 3);
}

TEST(Constants, IntegerAndCharacterFacts) {
    start_run();
    struct int_case {
        const char* key;
        std::int32_t value;
    };
    // The first key carries trailing blanks, which do not count in the lookup.
    const int_case ints[] = {{"ff   ", 12},   {"mmrli", 8000},       {"mmrlch", 30000},
                             {"page width", 132}, {"page length", 58}, {"max read length", 512},
                             {"dirsep", 47},  {"case-sensitive file names", 1}, {"ctrlz", 26}};
    std::string em;
    for (const int_case& c : ints) {
        // No constant in the table is -1, so a lookup that sets nothing is noticed.
        std::int32_t v = -1;
        vtbnf1(c.key, v, em);
        EXPECT_EQ(v, c.value) << c.key;
    }
    // A field that already has a width keeps it: the ten digits of 2147483647 are cut to five,
    // while len still gives the full 10.
    std::string field(5, ' ');
    std::int32_t len = 0;
    vtbnfc("max int", field, len, em);
    EXPECT_EQ(field, "21474");
    EXPECT_EQ(len, 10);
    // An empty field takes the whole text instead, so all 11 characters of the value arrive.
    field.clear();
    vtbnfc("min int", field, len, em);
    EXPECT_EQ(field, "-2147483647");
    EXPECT_EQ(len, 11);
    EXPECT_EQ(vt_callinfo::cinfo.stack_ptr, 1);
}

TEST(Constants, UnknownKeysStopTheRun) {
    auto r = run_in_child([] {
        start_run();
        std::int32_t v = 0;
        std::string em;
        // Only the case differs from the known key "ff", so keys are case-sensitive.
        vtbnf1("FF", v, em);
    });
    EXPECT_EQ(r.code, 4);
    EXPECT_NE(r.out.find(" (ERROR RETURN FROM ROUTINE:VTBNF1)\n (E-Unexpected key)\n"), std::string::npos) << r.out;

    auto c = run_in_child([] {
        start_run();
        std::string chst;
        std::int32_t len = 0;
        std::string em;
        // Blanks inside a key count: "max int" is known, "maxint" is not. This lookup stops with
        // code 1, where the integer one stops with 4.
        vtbnfc("maxint", chst, len, em);
    });
    EXPECT_EQ(c.code, 1);
    EXPECT_NE(c.out.find("  Unexpected KEY 'maxint'.\n"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find(" (ERROR RETURN FROM ROUTINE:VTBNFC)\n (E-Unexpected key)\n"), std::string::npos);
}

namespace {
// Follows the chain from its head, so the units come in the order they were registered. Each entry
// owns the next, and the raw pointer here only looks.
std::vector<std::int32_t> registered_units() {
    std::vector<std::int32_t> units;
    for (auto* e = termination_types::ft_start.get(); e != nullptr; e = e->next.get()) units.push_back(e->unit_nr);
    return units;
}
}  // namespace

TEST(Registry, AddDeleteKeepsTheChainLinked) {
    termination_types::reset();
    using namespace termination_types;
    for (int u : {60, 61, 62}) add_file_handle(u, "created", "keep", "f" + std::to_string(u));
    // Taking out the middle entry has to link 60 directly to 62.
    delete_file_handle(61);
    EXPECT_EQ(registered_units(), (std::vector<std::int32_t>{60, 62}));
    // Removing the last entry must move ft_last back to the one before it; the next add would
    // otherwise hang its entry on a deleted one.
    delete_file_handle(62);
    ASSERT_NE(ft_last, nullptr);
    EXPECT_EQ(ft_last->unit_nr, 60);
    delete_file_handle(60);
    EXPECT_EQ(ft_start, nullptr);
    EXPECT_EQ(ft_last, nullptr);

    add_file_handle(70, "a", "keep", "x");
    // A unit may be registered twice. Deleting it removes only the older entry, so "b" is left as
    // both head and tail.
    add_file_handle(70, "b", "delete", "y");
    delete_file_handle(70);
    ASSERT_NE(ft_start, nullptr);
    EXPECT_EQ(vt::trim_right(ft_start->file_description), "b");
    EXPECT_EQ(ft_last, ft_start.get());

    // Long values are cut to their fields without any message: 60 characters to 50 for the
    // description and 90 to 80 for the name.
    add_file_handle(71, std::string(60, 'd'), "keep", std::string(90, 'n'));
    EXPECT_EQ(ft_last->fname, std::string(80, 'n'));
    EXPECT_EQ(ft_last->file_description, std::string(50, 'd'));
    set_file_handle(71, "AXS split", "delete");
    // The action is stored blank-padded to 10 characters, so comparisons must allow for the
    // blanks.
    EXPECT_EQ(ft_last->faction, "delete    ");
}

TEST(Registry, SetOnUnknownUnitWritesOneLine) {
    termination_types::reset();
    vt_output::terminal_capture cap;
    // Nothing is registered, so there is no entry to change. The call writes its line and returns,
    // and the run goes on.
    termination_types::set_file_handle(55, "AXS split", "delete");
    EXPECT_EQ(cap.text(), "  Unit Number           55  with description AXS split not in list\n");
}

TEST(Registry, BrokenRegistryStopsAtOnce) {
    auto r = run_in_child([] {
        termination_types::reset();
        termination_types::add_file_handle(60, "", "keep", "a");
        // Clearing only the tail leaves a head without a tail, a state that the normal calls never
        // leave behind. The next add must notice it and stop rather than lose the chain.
        termination_types::ft_last = nullptr;
        termination_types::add_file_handle(61, "", "keep", "b");
    });
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.err, "STOP FILE_TERMINATION: start not be associated\n");
}

TEST(Registry, ExtraOutputList) {
    termination_types::reset();
    // The value -1 means that no list exists yet, which is different from a list with a count.
    EXPECT_EQ(termination_types::extra_output_size(), -1);
    termination_types::activate_error_handling("IsSlave");
    // Adding the same name again makes a second entry. The removal below ignores case and takes
    // out just one of the two.
    termination_types::activate_error_handling("IsSlave");
    EXPECT_EQ(termination_types::extra_output_size(), 2);
    termination_types::deactivate_error_handling("isslave");
    EXPECT_EQ(termination_types::extra_output_size(), 1);
}

TEST(Checks, DecodePositions) {
    // With blanks the parts are read as type and position; without them, all that follows the E is
    // the type. A lone E comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"E 1 110", "E--TYPE: 1  POSITION: 110"},
        {"E1", "E- TYPE:1"},
        {"E12", "E- TYPE:12"},
        {"E", "E"},
    };
    for (const auto& [code, text] : cases) {
        std::string em = "unchanged";
        dcdev(code, em);
        EXPECT_EQ(em, text);
    }
    std::string em = "unchanged";
    // An empty code leaves the message as it was, so a caller cannot count on em being set.
    dcdev("", em);
    EXPECT_EQ(em, "unchanged");
}

TEST(Checks, PassingChecksAreSilent) {
    start_run();
    vt_output::terminal_capture cap;
    std::string em = "x";
    tsteqi(3, 3, "E 1 110", em);
    // Equal values are the limit case of a "not greater than" check and must pass, as must a
    // parameter exactly at its minimum below.
    tstlei(3, 3, "E 1 110", em);
    tsteqc("abc  ", "abc  ", "E 1 1", em);
    incpar(5, 5, "MXS", em);
    EXPECT_EQ(em, "x");
    EXPECT_EQ(cap.text(), "");
}

TEST(Checks, TsteqcWarnings) {
    start_run();
    vt_output::terminal_capture cap;
    std::string em;
    // The texts differ only in trailing blanks, so this is a warning and not a stop: the message
    // is set, one warning is counted and the run goes on.
    tsteqc("abc     ", "abc         ", "E 1 1", em);
    EXPECT_EQ(em, "W-Warning in TSTEQC");
    EXPECT_EQ(cap.text(), "  %%WARNING in subroutine 'TSTEQC'\n   Unequal lengths 8 and 12.\n");
    EXPECT_EQ(termination::warning_items()[0].second, 1);

    em = "zz";
    // The check fails, but with a code that starts with X the call returns instead of stopping and
    // overwrites only the first character of em, so "zz" becomes "Ez".
    tstlei(5, 1, "X 1", em);
    EXPECT_EQ(em, "Ez");
}

TEST(Checks, FailedChecksStopWithTheDecodedPosition) {
    auto r = run_in_child([] {
        start_run();
        std::string em;
        // With a code that starts with E the same check ends the run, and the decoded code becomes
        // the message.
        tstlei(4, 3, "E 1 110", em);
    });
    EXPECT_EQ(r.code, 4);
    EXPECT_NE(r.out.find("  %% One integer with value 4  should not have been greater than 3.\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" (ERROR RETURN FROM ROUTINE:TSTLEI)\n (E--TYPE: 1  POSITION: 110)\n"), std::string::npos);

    auto c = run_in_child([] {
        start_run();
        std::string em;
        // The lengths are equal, so the difference in case alone makes the check fail.
        tsteqc("Abc", "abc", "E 2 7", em);
    });
    EXPECT_EQ(c.code, 4);
    EXPECT_NE(c.out.find("  Their values are 'Abc' and 'abc'.\n"), std::string::npos) << c.out;

    auto p = run_in_child([] {
        start_run();
        std::string em;
        // The required minimum comes before the current value, so 10 is needed and 5 is what there
        // is.
        incpar(10, 5, "MXS", em);
    });
    EXPECT_EQ(p.code, 4);
    EXPECT_NE(p.out.find("  (Parameter problem with 'MXS'.)\n  (Current value is 5 but should be at least 10.)\n"),
              std::string::npos) << p.out;
    EXPECT_NE(p.out.find(" (E-Parameter value problem)\n"), std::string::npos);
}

TEST(Checks, ErrorReturnLines) {
    vt_output::terminal_capture cap;
    // peret prints the name as given, with its trailing blank.
    peret("KDCNSI ");
    // A message of 76 characters is too long for the line being built, so a fixed error line
    // stands in for it. The short one after it is printed without its trailing blanks.
    peretm("VTNCAL", std::string(76, 'm'));
    peretm("VTNCAL", "E-short   ");
    EXPECT_EQ(cap.text(),
              "   (ERROR RETURN FROM ROUTINE: KDCNSI )\n"
              " \n   (ERROR RETURN FROM ROUTINE: VTNCAL)\n  **ERROR during internal write in PERETM.\n"
              " \n   (ERROR RETURN FROM ROUTINE: VTNCAL)\n   (E-short)\n");
}

TEST(Checks, AllocationExplanation) {
    start_run();
    vt_output::terminal_capture cap;
    std::string em = "E-x";
    vtaerr(5014, em);
    // The earlier message is replaced, not extended.
    EXPECT_EQ(em, "E-Insufficient memory");
    // Only the first 47 characters are compared: the blank line, the headline and the two blanks
    // that begin the next line. The explanation after them is left open.
    EXPECT_EQ(cap.text().substr(0, 47), " \n  %% Unable to allocate sufficient memory.\n  ");
}
