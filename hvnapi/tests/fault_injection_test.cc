// Injected answers at the Nth call of an operation, and what each leaves
// undone.
#include <gtest/gtest.h>

#include "demo_inventory.h"
#include "sim_client.h"
#include "sim_control.h"

namespace {

// Three backups on /a and two empty spaces: listing /a takes four hvnGetNextQObj calls, and the
// file space listing gives /a, /b, /c in turn.
const std::string kServer =
    "admin id=admin password=xxxxxx\nnode name=quillmere\n"
    "filespace name=/a\nbackup idlo=1\nbackup idlo=2\nbackup idlo=3\n"
    "filespace name=/b\nfilespace name=/c\n";

// Fault rules go into the same text as the inventory and are read with it.
void start(const std::string& rules) {
    hvnsim::resetSimulator(kServer + rules);
}

TEST(FaultInjection, NextReplyAnsweredWithoutAdvancing) {
    // Only the second hvnGetNextQObj call of the process is answered 77.
    start("fail op=hvnGetNextQObj call=2 rc=77\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    hvnFileSpaceReply reply{};
    reply.stVersion = 4;
    hvnReplyBlock block = simtest::blockFor(reply);
    simtest::FileSpaceQuery query(u"*");
    ASSERT_EQ(hvnBeginQuery(h, 3, &query.record), 0);
    EXPECT_EQ(hvnGetNextQObj(h, &block), 2200);
    EXPECT_EQ(simtest::wideAt(&reply, 2, 8), u"/a");
    // Overwriting the name shows whether the failing call writes to the reply.
    simtest::putWide(&reply, 2, u"kept");
    EXPECT_EQ(hvnGetNextQObj(h, &block), 77);
    EXPECT_EQ(simtest::wideAt(&reply, 2, 8), u"kept");
    // The third call returns /b, the entry the second would have given, so the injected answer did
    // not move the query on.
    EXPECT_EQ(hvnGetNextQObj(h, &block), 2200);
    EXPECT_EQ(simtest::wideAt(&reply, 2, 8), u"/b");
}

TEST(FaultInjection, CountedOverTheProcessAcrossQueriesAndSessions) {
    // Calls 1-4 list /a (three objects and the end); call 5 is the first of the
    // second session's listing.
    start("fail op=hvnGetNextQObj call=5 rc=2\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle first = simtest::signOn();
    const hvnHandle second = simtest::signOn();
    EXPECT_EQ(simtest::listBackups(first, u"/a").rows.size(), 3u);
    const auto cut = simtest::listBackups(second, u"/a");
    // The first call of this listing is already answered 2, so no row is read and the listing's
    // end code is 2.
    EXPECT_EQ(cut.rows.size(), 0u);
    EXPECT_EQ(cut.end, 2);
    // Call 5 is past, so the rule does not fire again.
    EXPECT_EQ(simtest::listBackups(second, u"/a").rows.size(), 3u);
}

TEST(FaultInjection, SignOnLeavesHandleUntouched) {
    start("fail op=hvnInitEx call=1 rc=55\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    simtest::SignOn call(u"quillmere", u"admin", u"xxxxxx");
    // 0xBEEF marks the output, showing that the failing call leaves it alone.
    hvnHandle handle = 0xBEEF;
    EXPECT_EQ(hvnInitEx(&handle, &call.record, &call.result), 55);
    EXPECT_EQ(handle, 0xBEEFu);
    EXPECT_EQ(hvnInitEx(&handle, &call.record, &call.result), 0);
    // The failed sign-on used no handle, so the first real one gets 1.
    EXPECT_EQ(handle, 1u);
}

TEST(FaultInjection, ReturnCodeTextWritesNothing) {
    start("fail op=hvnReturnCodeText call=2 rc=-3\n");
    std::u16string buffer(1024, u'z');
    // Call 1 is answered normally, with handle 0 and before any set-up.
    EXPECT_EQ(hvnReturnCodeText(0, 0, buffer.data()), 0);
    buffer.assign(1024, u'z');
    EXPECT_EQ(hvnReturnCodeText(0, 0, buffer.data()), -3);
    // The buffer still holds only 'z', so the injected call wrote nothing.
    EXPECT_EQ(buffer, std::u16string(1024, u'z'));
}

TEST(FaultInjection, LibraryVersionLeavesTheRecordAlone) {
    start("fail op=hvnGetLibraryVersion call=1 rc=12\n");
    hvnVersionRecord version{};
    version.stVersion = 2;
    EXPECT_EQ(hvnGetLibraryVersion(&version), 12);
    EXPECT_EQ(+version.version, 0);
    EXPECT_EQ(hvnGetLibraryVersion(&version), 0);
    EXPECT_EQ(+version.version, 8);
}

TEST(FaultInjection, RefusedCallsCountToo) {
    // Call 1 succeeds, call 2 would be refused with 9003 but is answered 3,
    // call 3 is refused as usual.
    start("fail op=hvnSetUp call=2 rc=3\n");
    EXPECT_EQ(simtest::setUpLibrary(), 0);
    EXPECT_EQ(simtest::setUpLibrary(), 3);
    EXPECT_EQ(simtest::setUpLibrary(), 9003);
}

TEST(FaultInjection, InjectedEndQueryKeepsTheQueryOpen) {
    start("fail op=hvnEndQuery call=1 rc=9\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    simtest::FileSpaceQuery query(u"*");
    ASSERT_EQ(hvnBeginQuery(h, 3, &query.record), 0);
    EXPECT_EQ(hvnEndQuery(h), 9);
    // The query is still open after the injected end, so a new one on the same session is refused
    // with 9014; the real end then succeeds.
    EXPECT_EQ(hvnBeginQuery(h, 3, &query.record), 9014);
    EXPECT_EQ(hvnEndQuery(h), 0);
}

TEST(FaultInjection, InjectedTerminateAndTearDownDoNothing) {
    start("fail op=hvnTerminate call=1 rc=4\nfail op=hvnTearDown call=1 rc=5\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    EXPECT_EQ(hvnTerminate(h), 4);
    EXPECT_EQ(hvnTearDown(1), 5);
    // The session and library stayed up, so listing still works and the real calls afterwards
    // succeed.
    EXPECT_EQ(simtest::listBackups(h, u"/a").rows.size(), 3u);
    EXPECT_EQ(hvnTerminate(h), 0);
    EXPECT_EQ(hvnTearDown(1), 0);
}

TEST(FaultInjection, InjectedBeginQueryOpensNothing) {
    start("fail op=hvnBeginQuery call=2 rc=8\nfail op=hvnBeginQuery call=4 rc=0\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    EXPECT_EQ(simtest::listBackups(h, u"/a").beginRc, 0);
    EXPECT_EQ(simtest::listBackups(h, u"/a").beginRc, 8);
    // Call 1 listed normally, and call 2 was answered 8 and opened nothing, so ending answers
    // 9015, as after the injected success below.
    EXPECT_EQ(hvnEndQuery(h), 9015);
    // Call 3 is not injected.
    EXPECT_EQ(simtest::listBackups(h, u"/a").beginRc, 0);
    // An injected success opens nothing either.
    simtest::FileSpaceQuery query(u"*");
    EXPECT_EQ(hvnBeginQuery(h, 3, &query.record), 0);
    EXPECT_EQ(hvnEndQuery(h), 9015);
}

TEST(FaultInjection, InjectedSetUpLeavesTheLibraryNotSetUp) {
    start("fail op=hvnSetUp call=1 rc=406\n");
    EXPECT_EQ(simtest::setUpLibrary(), 406);
    // With set-up failed, the library counts as not set up and terminate answers 9002; the next
    // set-up is call 2 and succeeds.
    EXPECT_EQ(hvnTerminate(0), 9002);
    EXPECT_EQ(simtest::setUpLibrary(), 0);
}

TEST(FaultInjection, RefusedNodeAnswersItsCodeOnceTheAdministratorIsAdmitted) {
    hvnsim::resetSimulator(
        "admin id=admin password=xxxxxx\nnode name=open\nnode name=shut refuse=9009\n"
        "node name=odd refuse=4711\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    // Signs on with a fresh record and returns only the code; the handle is dropped.
    const auto signOn = [](std::u16string_view node, std::u16string_view password) {
        simtest::SignOn call(node, u"admin", password);
        hvnHandle handle = 0;
        return hvnInitEx(&handle, &call.record, &call.result);
    };
    // A node's refuse code is answered in place of success, here 9009, the same code a wrong
    // password gets below.
    EXPECT_EQ(signOn(u"shut", u"xxxxxx"), 9009);
    EXPECT_EQ(signOn(u"odd", u"xxxxxx"), 4711);
    EXPECT_EQ(signOn(u"odd", u"wrong"), 9009);  // who asks is checked first
    // A node not in the inventory is answered 9010.
    EXPECT_EQ(signOn(u"gone", u"xxxxxx"), 9010);
    EXPECT_EQ(signOn(u"open", u"xxxxxx"), 0);  // the refusals used no handle
    EXPECT_EQ(signOn(u"open", u"xxxxxx"), 0);
}

}  // namespace
