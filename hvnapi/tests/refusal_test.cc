// Every refusal of the simulated server, each with its own code, reached the
// way a faulty caller would reach it.
#include <gtest/gtest.h>

#include <functional>

#include "demo_inventory.h"
#include "sim_client.h"
#include "sim_control.h"
#include "support/case_name.h"

namespace {

using simtest::putValue;

// How far the simulator is taken before a row's call runs: kFresh does nothing, kSetUp sets the
// library up, kSignedOn also signs on, and kTornDown sets up and then tears down with flag 1.
enum class Stage { kFresh, kSetUp, kSignedOn, kTornDown };

// One table row: the name the test instance takes, the stage to reach, the faulty call, and the
// one return code that call must give back.
struct RefusalCase {
    const char* name;
    Stage stage;
    // Receives the handle from the fixture, which is 1 only at kSignedOn and 0 otherwise; rows
    // that need no session ignore it.
    std::function<std::int16_t(hvnHandle)> call;
    std::int16_t rc;
};

// Every other field stays zero, so only the flag and the structure version vary; flag 1 with
// version 4 is the form the table's other set-up rows treat as well formed.
std::int16_t setUpWith(std::int32_t flag, std::uint16_t version) {
    hvnSetUpRecord record{};
    record.stVersion = version;
    return hvnSetUp(flag, &record);
}

// Starts from flag 1 and version 4, then lets `change` spoil a single field, so the refusal can
// only come from that field.
std::int16_t setUpChanged(const std::function<void(hvnSetUpRecord&)>& change) {
    hvnSetUpRecord record{};
    record.stVersion = 4;
    change(record);
    return hvnSetUp(1, &record);
}

// Asks for the library version with the given structure version; rows use 0 and 3 to be refused,
// while version 2 succeeds in the last test.
std::int16_t versionWith(std::uint16_t structureVersion) {
    hvnVersionRecord version{};
    version.stVersion = structureVersion;
    // The checks below run inside the calling test, so a refused call that still fills the record
    // fails that case.
    const std::int16_t rc = hvnGetLibraryVersion(&version);
    // A refused record is left as the caller set it.
    EXPECT_EQ(+version.version, 0);
    // The unary plus promotes the field, so gtest prints a number and not a character if the field
    // is a small integer type.
    EXPECT_EQ(+version.unicode, 0u);
    return rc;
}

// Builds a sign-on for node quillmere, admin "admin" and password "xxxxxx", then lets `change`
// alter one part; the wrong-password rows differ from this base by a single character.
std::int16_t signOnWith(const std::function<void(simtest::SignOn&)>& change) {
    simtest::SignOn call(u"quillmere", u"admin", u"xxxxxx");
    change(call);
    hvnHandle handle = 0;
    // The handle is local and is dropped, so a sign-on that wrongly succeeds leaves no trace in
    // the returned code.
    return hvnInitEx(&handle, &call.record, &call.result);
}

// Begins a type 1 query on a fresh query for `fs`; `h` is passed on unchecked so rows can hand in
// zero, unknown or terminated handles.
std::int16_t backupWith(hvnHandle h, const std::function<void(simtest::ObjectQuery&)>& change,
                        std::u16string_view fs = u"/home") {
    simtest::ObjectQuery query(fs);
    change(query);
    return hvnBeginQuery(h, 1, &query.backup);
}

// Same as backupWith but for a type 0 query through the archive record on /HVN4SRB.
std::int16_t archiveWith(hvnHandle h, const std::function<void(simtest::ObjectQuery&)>& change) {
    simtest::ObjectQuery query(u"/HVN4SRB");
    change(query);
    return hvnBeginQuery(h, 0, &query.archive);
}

// Opens a query of `type` and asks for a reply through a block and buffer that
// `change` may spoil; the buffer is large enough for any record.
std::int16_t nextWith(hvnHandle h, int type,
                      const std::function<void(hvnReplyBlock&, unsigned char*)>& change) {
    // Type 3 uses the file-space record, type 1 the backup record and any other type the archive
    // record, each on inputs the table treats as valid.
    simtest::FileSpaceQuery fsQuery(u"*");
    simtest::ObjectQuery objectQuery(u"/HVN4SRB");
    const std::int16_t begun = type == 3   ? hvnBeginQuery(h, 3, &fsQuery.record)
                               : type == 1 ? hvnBeginQuery(h, 1, &objectQuery.backup)
                                           : hvnBeginQuery(h, 0, &objectQuery.archive);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value; a
    // failed begin is still reported while the case goes on.
    EXPECT_EQ(begun, 0);
    // At 8192 bytes, the buffer is larger than any bufferLen below, so shrinking bufferLen never
    // makes the server write past the real storage.
    std::vector<unsigned char> buffer(8192, 0);
    // The first 16 bits of the buffer carry the reply version the caller claims for this query
    // type: 4 for type 3, 6 for type 1 and 5 for the rest.
    const std::uint16_t version = type == 3 ? 4 : type == 1 ? 6 : 5;
    // These are the lengths the table treats as enough; one byte less is refused, e.g. 2666
    // becomes 2665 in fs_buffer_one_short and yields 9020.
    const std::uint32_t size = type == 3 ? 2666 : type == 1 ? 5442 : 5647;
    putValue<std::uint16_t>(buffer.data(), 0, version);
    hvnReplyBlock block{};
    block.stVersion = 2;
    block.bufferLen = size;
    block.buffer = buffer.data();
    // `change` runs last, so it overrides any of the baseline values above.
    change(block, buffer.data());
    return hvnGetNextQObj(h, &block);
}

// A change for nextWith that leaves the block and buffer exactly as built.
const auto kNoChange = [](hvnReplyBlock&, unsigned char*) {};

// Rows are grouped by the phase they test, and each one reaches its refusal through a single fault
// on otherwise well-formed input.
const RefusalCase kCases[] = {
    // Set-up and tear-down.
    {"setup_twice", Stage::kSetUp, [](hvnHandle) { return setUpWith(1, 4); }, 9003},
    {"setup_after_teardown", Stage::kTornDown, [](hvnHandle) { return setUpWith(1, 4); }, 9004},
    {"setup_flag_zero", Stage::kFresh, [](hvnHandle) { return setUpWith(0, 4); }, 9005},
    {"setup_null_record", Stage::kFresh, [](hvnHandle) { return hvnSetUp(1, nullptr); }, 9006},
    {"setup_record_version_3", Stage::kFresh, [](hvnHandle) { return setUpWith(1, 3); }, 9007},
    {"teardown_before_setup", Stage::kFresh, [](hvnHandle) { return hvnTearDown(1); }, 9002},
    {"teardown_flag_zero", Stage::kSetUp, [](hvnHandle) { return hvnTearDown(0); }, 9005},
    {"teardown_twice", Stage::kTornDown, [](hvnHandle) { return hvnTearDown(1); }, 9004},
    {"setup_text1_not_empty", Stage::kFresh,
     [](hvnHandle) { return setUpChanged([](hvnSetUpRecord& r) { r.text1[0] = u'x'; }); }, 9037},
    {"setup_text2_not_empty", Stage::kFresh,
     [](hvnHandle) { return setUpChanged([](hvnSetUpRecord& r) { r.text2[0] = u'x'; }); }, 9037},
    {"setup_text3_not_empty", Stage::kFresh,
     [](hvnHandle) { return setUpChanged([](hvnSetUpRecord& r) { r.text3[0] = u'x'; }); }, 9037},
    {"setup_text4_not_empty", Stage::kFresh,
     [](hvnHandle) { return setUpChanged([](hvnSetUpRecord& r) { r.text4[0] = u'x'; }); }, 9037},
    {"version_record_version_0", Stage::kFresh, [](hvnHandle) { return versionWith(0); }, 9029},
    {"version_record_version_3", Stage::kFresh, [](hvnHandle) { return versionWith(3); }, 9029},
    {"version_null_record", Stage::kFresh, [](hvnHandle) { return hvnGetLibraryVersion(nullptr); },
     9006},
    {"text_null_buffer", Stage::kFresh, [](hvnHandle) { return hvnReturnCodeText(0, 0, nullptr); },
     9006},
    // Calls outside set-up.
    {"initex_before_setup", Stage::kFresh,
     [](hvnHandle) { return signOnWith([](simtest::SignOn&) {}); }, 9002},
    {"begin_before_setup", Stage::kFresh,
     [](hvnHandle) { return backupWith(1, [](simtest::ObjectQuery&) {}); }, 9002},
    {"next_before_setup", Stage::kFresh, [](hvnHandle) { return hvnGetNextQObj(1, nullptr); },
     9002},
    {"end_before_setup", Stage::kFresh, [](hvnHandle) { return hvnEndQuery(1); }, 9002},
    {"terminate_before_setup", Stage::kFresh, [](hvnHandle) { return hvnTerminate(1); }, 9002},
    {"initex_after_teardown", Stage::kTornDown,
     [](hvnHandle) { return signOnWith([](simtest::SignOn&) {}); }, 9004},
    {"begin_after_teardown", Stage::kTornDown,
     [](hvnHandle) { return backupWith(1, [](simtest::ObjectQuery&) {}); }, 9004},
    {"next_after_teardown", Stage::kTornDown, [](hvnHandle) { return hvnGetNextQObj(1, nullptr); },
     9004},
    {"end_after_teardown", Stage::kTornDown, [](hvnHandle) { return hvnEndQuery(1); }, 9004},
    {"terminate_after_teardown", Stage::kTornDown, [](hvnHandle) { return hvnTerminate(1); }, 9004},
    // Sign-on.
    {"initex_null_handle", Stage::kSetUp,
     [](hvnHandle) {
         // The record and result are valid; only the handle pointer is null.
         simtest::SignOn call(u"quillmere", u"admin", u"xxxxxx");
         return hvnInitEx(nullptr, &call.record, &call.result);
     },
     9006},
    {"initex_null_record", Stage::kSetUp,
     [](hvnHandle) {
         // The result is zeroed and the handle valid, so the null record is the only fault.
         hvnHandle handle = 0;
         hvnSignOnResult result{};
         return hvnInitEx(&handle, nullptr, &result);
     },
     9006},
    {"initex_null_result", Stage::kSetUp,
     [](hvnHandle) {
         // Only the result pointer is null here.
         simtest::SignOn call(u"quillmere", u"admin", u"xxxxxx");
         hvnHandle handle = 0;
         return hvnInitEx(&handle, &call.record, nullptr);
     },
     9006},
    {"initex_record_version_3", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.record.stVersion = 3; }); },
     9008},
    {"initex_null_app_version", Stage::kSetUp,
     [](hvnHandle) {
         // A null app-version pointer gives 9006, like every other null pointer the sign-on takes.
         return signOnWith([](simtest::SignOn& s) { s.record.appVersion = nullptr; });
     },
     9006},
    {"initex_app_version_3", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.app.stVersion = 3; }); }, 9011},
    {"initex_app_not_unicode", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.app.unicode = 0; }); }, 9012},
    {"initex_app_version_6", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.app.version = 6; }); }, 9030},
    {"initex_app_release_2", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.app.release = 2; }); }, 9030},
    {"initex_app_level_1", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.app.level = 1; }); }, 9030},
    {"initex_app_sublevel_1", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.app.subLevel = 1; }); }, 9030},
    {"initex_zero74_set", Stage::kSetUp,
     [](hvnHandle) {
         // Writes a raw 16-bit value at byte offset 74 of the sign-on record, through no named
         // field.
         return signOnWith(
             [](simtest::SignOn& s) { putValue<std::uint16_t>(&s.record, 74, 0x100); });
     },
     9031},
    {"initex_one76_zero", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.record.one76 = 0; }); }, 9032},
    {"initex_one76_high_bytes", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.record.one76 = 0x01000001; }); },
     9032},
    {"initex_byte_80_set", Stage::kSetUp,
     [](hvnHandle) {
         // A single nonzero byte at offset 80; offset 100 below gives the same 9033.
         return signOnWith([](simtest::SignOn& s) { putValue<std::uint8_t>(&s.record, 80, 1); });
     },
     9033},
    {"initex_byte_100_set", Stage::kSetUp,
     [](hvnHandle) {
         // A different offset with the same expected code as offset 80.
         return signOnWith([](simtest::SignOn& s) { putValue<std::uint8_t>(&s.record, 100, 1); });
     },
     9033},
    {"initex_result_version_set", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.result.stVersion = 1; }); },
     9036},
    {"initex_result_last_byte_set", Stage::kSetUp,
     [](hvnHandle) {
         // The last byte of the result, at offset 143, counts just as stVersion does: either one
         // alone yields 9036.
         return signOnWith([](simtest::SignOn& s) { putValue<std::uint8_t>(&s.result, 143, 1); });
     },
     9036},
    {"initex_null_text18", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.record.text18 = nullptr; }); },
     9006},
    {"initex_null_text26", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.record.text26 = nullptr; }); },
     9006},
    {"initex_null_text58", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.record.text58 = nullptr; }); },
     9006},
    {"initex_null_text66", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.record.text66 = nullptr; }); },
     9006},
    {"initex_null_app_name", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.record.appName = nullptr; }); },
     9006},
    {"initex_text18_not_empty", Stage::kSetUp,
     [](hvnHandle) {
         // Points text18 at the non-empty node name; for these text fields, null gives 9006 and
         // non-empty text gives 9034.
         return signOnWith([](simtest::SignOn& s) { s.record.text18 = s.node.data(); });
     },
     9034},
    {"initex_text26_not_empty", Stage::kSetUp,
     [](hvnHandle) {
         return signOnWith([](simtest::SignOn& s) { s.record.text26 = s.node.data(); });
     },
     9034},
    {"initex_text58_not_empty", Stage::kSetUp,
     [](hvnHandle) {
         return signOnWith([](simtest::SignOn& s) { s.record.text58 = s.node.data(); });
     },
     9034},
    {"initex_text66_not_empty", Stage::kSetUp,
     [](hvnHandle) {
         return signOnWith([](simtest::SignOn& s) { s.record.text66 = s.node.data(); });
     },
     9034},
    {"initex_app_name_other", Stage::kSetUp,
     [](hvnHandle) {
         // The name is assigned first, so data() points into the string the struct keeps for the
         // whole call.
         return signOnWith([](simtest::SignOn& s) {
             // A name with one extra character is refused, so a longer name does not match.
             s.appName = u"API Test2";
             s.record.appName = s.appName.data();
         });
     },
     9035},
    {"initex_app_name_prefix", Stage::kSetUp,
     [](hvnHandle) {
         return signOnWith([](simtest::SignOn& s) {
             // This shorter name is also refused, so a prefix does not match either; the empty
             // name below gives the same 9035.
             s.appName = u"API Test";
             s.record.appName = s.appName.data();
         });
     },
     9035},
    {"initex_app_name_empty", Stage::kSetUp,
     [](hvnHandle) {
         // Points at the call's empty string rather than null, so the refusal is 9035 and not
         // 9006.
         return signOnWith([](simtest::SignOn& s) { s.record.appName = s.empty.data(); });
     },
     9035},
    {"initex_null_node", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.record.nodeName = nullptr; }); },
     9006},
    {"initex_null_admin", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.record.adminId = nullptr; }); },
     9006},
    {"initex_null_password", Stage::kSetUp,
     [](hvnHandle) {
         // A null password gives 9006 before any credential check is made.
         return signOnWith([](simtest::SignOn& s) { s.record.adminPassword = nullptr; });
     },
     9006},
    {"initex_wrong_password", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.password = u"xxxxxy"; }); },
     9009},
    {"initex_password_prefix", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.password = u"xxxxx"; }); }, 9009},
    {"initex_admin_case", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.admin = u"ADMIN"; }); }, 9009},
    {"initex_wrong_admin_and_node", Stage::kSetUp,
     [](hvnHandle) {
         // Both the admin and the node are wrong, yet the code is 9009 and not the unknown-node
         // 9010, so credentials are checked before the node is looked up.
         return signOnWith([](simtest::SignOn& s) {
             s.admin = u"root";
             // On its own this node would give 9010, as the next row shows with a near-miss node
             // name.
             s.node = u"nowhere";
         });
     },
     9009},
    {"initex_unknown_node", Stage::kSetUp,
     [](hvnHandle) { return signOnWith([](simtest::SignOn& s) { s.node = u"quillmer"; }); }, 9010},
    // Sessions and queries.
    {"begin_handle_zero", Stage::kSignedOn,
     [](hvnHandle) { return backupWith(0, [](simtest::ObjectQuery&) {}); }, 9013},
    {"begin_unknown_handle", Stage::kSignedOn,
     [](hvnHandle h) { return backupWith(h + 1, [](simtest::ObjectQuery&) {}); }, 9013},
    {"begin_terminated_handle", Stage::kSignedOn,
     [](hvnHandle h) {
         // Its return code is ignored; once terminated, the handle counts as unknown to the begin
         // call.
         hvnTerminate(h);
         // Gets the same 9013 as a handle that was never issued.
         return backupWith(h, [](simtest::ObjectQuery&) {});
     },
     9013},
    {"terminate_unknown_handle", Stage::kSignedOn, [](hvnHandle h) { return hvnTerminate(h + 7); },
     9013},
    {"end_unknown_handle", Stage::kSignedOn, [](hvnHandle) { return hvnEndQuery(0); }, 9013},
    {"second_query", Stage::kSignedOn,
     [](hvnHandle h) {
         // The first begin succeeds and stays open, so the second begin on the same session is
         // refused.
         backupWith(h, [](simtest::ObjectQuery&) {});
         return backupWith(h, [](simtest::ObjectQuery&) {});
     },
     9014},
    {"next_without_query", Stage::kSignedOn, [](hvnHandle h) { return hvnGetNextQObj(h, nullptr); },
     9015},
    {"end_without_query", Stage::kSignedOn, [](hvnHandle h) { return hvnEndQuery(h); }, 9015},
    {"end_twice", Stage::kSignedOn,
     [](hvnHandle h) {
         // Open, close, then close again; only the second end finds no query.
         backupWith(h, [](simtest::ObjectQuery&) {});
         hvnEndQuery(h);
         // Same code as ending when no query was ever begun.
         return hvnEndQuery(h);
     },
     9015},
    {"query_type_2", Stage::kSignedOn,
     [](hvnHandle h) {
         simtest::FileSpaceQuery query(u"*");
         // Types 0, 1 and 3 are the ones accepted elsewhere in the table; 2 lies between them and
         // is still refused.
         return hvnBeginQuery(h, 2, &query.record);
     },
     9016},
    {"query_type_negative", Stage::kSignedOn,
     [](hvnHandle h) {
         simtest::FileSpaceQuery query(u"*");
         // A negative type gets the same 9016 as type 2.
         return hvnBeginQuery(h, -1, &query.record);
     },
     9016},
    {"query_null", Stage::kSignedOn, [](hvnHandle h) { return hvnBeginQuery(h, 3, nullptr); },
     9006},
    {"fs_query_version_2", Stage::kSignedOn,
     [](hvnHandle h) {
         simtest::FileSpaceQuery query(u"*");
         // The only fault is the record version, which is 2 here.
         query.record.stVersion = 2;
         return hvnBeginQuery(h, 3, &query.record);
     },
     9017},
    {"fs_query_null_pattern", Stage::kSignedOn,
     [](hvnHandle h) {
         simtest::FileSpaceQuery query(u"*");
         // A null pattern gives 9006, not the version code.
         query.record.pattern = nullptr;
         return hvnBeginQuery(h, 3, &query.record);
     },
     9006},
    {"backup_query_version_1", Stage::kSignedOn,
     [](hvnHandle h) { return backupWith(h, [](auto& q) { q.backup.stVersion = 1; }); }, 9017},
    {"archive_query_version_2", Stage::kSignedOn,
     [](hvnHandle h) { return archiveWith(h, [](auto& q) { q.archive.stVersion = 2; }); }, 9017},
    {"backup_null_name", Stage::kSignedOn,
     [](hvnHandle h) { return backupWith(h, [](auto& q) { q.backup.objName = nullptr; }); }, 9006},
    {"backup_null_filter", Stage::kSignedOn,
     [](hvnHandle h) { return backupWith(h, [](auto& q) { q.backup.filter = nullptr; }); }, 9006},
    {"backup_unknown_fs", Stage::kSignedOn,
     [](hvnHandle h) {
         // This file space is not in the demo inventory, so the begin gives 9021.
         return backupWith(
             h, [](auto&) {}, u"/nothere");
     },
     9021},
    {"backup_fs_case", Stage::kSignedOn,
     [](hvnHandle h) {
         // Same letters as /home in another case, so file-space names are matched by case.
         return backupWith(
             h, [](auto&) {}, u"/HOME");
     },
     9021},
    {"backup_hl_not_star", Stage::kSignedOn,
     [](hvnHandle h) {
         // Writes "/alice" as wide text at byte offset 2050 of the name record, which the row
         // expects to be refused.
         return backupWith(h, [](auto& q) { simtest::putWide(&q.name, 2050, u"/alice"); });
     },
     9022},
    {"backup_ll_star_without_backslash", Stage::kSignedOn,
     [](hvnHandle h) {
         // Writes "*" at byte offset 4100 of the name record; the row name says this star lacks a
         // backslash.
         return backupWith(h, [](auto& q) { simtest::putWide(&q.name, 4100, u"*"); });
     },
     9022},
    {"backup_object_type_2", Stage::kSignedOn,
     [](hvnHandle h) { return backupWith(h, [](auto& q) { q.name.objType = 2; }); }, 9022},
    {"backup_filter_not_empty", Stage::kSignedOn,
     [](hvnHandle h) {
         // The filter string is assigned before data() is taken, so the pointer refers to the text
         // the query keeps.
         return backupWith(h, [](auto& q) {
             q.filter = u"x";
             q.backup.filter = q.filter.data();
         });
     },
     9023},
    {"backup_state_selector_active", Stage::kSignedOn,
     [](hvnHandle h) { return backupWith(h, [](auto& q) { q.backup.stateSelector = 1; }); }, 9024},
    {"backup_range_bound_set", Stage::kSignedOn,
     [](hvnHandle h) {
         // One nonzero byte at offset 25 of the backup record gives the same 9024 as an active
         // state selector.
         return backupWith(h, [](auto& q) { putValue<std::uint8_t>(&q.backup, 25, 1); });
     },
     9024},
    {"archive_first_lead", Stage::kSignedOn,
     [](hvnHandle h) {
         // A 16-bit value of 1 at offset 18; the next two rows spoil offsets 39 and 45, and all
         // three give 9025.
         return archiveWith(h, [](auto& q) { putValue<std::uint16_t>(&q.archive, 18, 1); });
     },
     9025},
    {"archive_last_lead", Stage::kSignedOn,
     [](hvnHandle h) {
         // 0xFFFE at offset 39 is refused just as the value at offset 18 is.
         return archiveWith(h, [](auto& q) { putValue<std::uint16_t>(&q.archive, 39, 0xFFFE); });
     },
     9025},
    {"archive_range_rest_byte", Stage::kSignedOn,
     [](hvnHandle h) {
         // A single nonzero byte at offset 45 is enough for 9025.
         return archiveWith(h, [](auto& q) { putValue<std::uint8_t>(&q.archive, 45, 1); });
     },
     9025},
    {"archive_pattern_not_star", Stage::kSignedOn,
     [](hvnHandle h) {
         return archiveWith(h, [](auto& q) {
             // Any archive pattern other than the one the query builds by default is refused;
             // "*.arc" still gives 9025.
             q.pattern = u"*.arc";
             q.archive.pattern = q.pattern.data();
         });
     },
     9025},
    {"archive_null_pattern", Stage::kSignedOn,
     [](hvnHandle h) { return archiveWith(h, [](auto& q) { q.archive.pattern = nullptr; }); },
     9006},
    {"archive_filter_not_empty", Stage::kSignedOn,
     [](hvnHandle h) {
         return archiveWith(h, [](auto& q) {
             // Even "*" as the filter is refused with 9023, the same as "x" in the backup row.
             q.filter = u"*";
             q.archive.filter = q.filter.data();
         });
     },
     9023},
    // Replies.
    {"next_null_block", Stage::kSignedOn,
     [](hvnHandle h) {
         // The query is begun so that the missing block, and not a missing query, is the fault.
         simtest::FileSpaceQuery query(u"*");
         hvnBeginQuery(h, 3, &query.record);
         // With no query open, a null block gives 9015 (next_without_query); with a query open, it
         // gives 9006.
         return hvnGetNextQObj(h, nullptr);
     },
     9006},
    {"next_block_version_1", Stage::kSignedOn,
     [](hvnHandle h) {
         // The block version must be 2, as nextWith sets it; 1 gives 9018.
         return nextWith(h, 3, [](hvnReplyBlock& b, unsigned char*) { b.stVersion = 1; });
     },
     9018},
    {"next_null_buffer", Stage::kSignedOn,
     [](hvnHandle h) {
         // A null buffer pointer gives 9006 even when bufferLen is large enough.
         return nextWith(h, 1, [](hvnReplyBlock& b, unsigned char*) { b.buffer = nullptr; });
     },
     9006},
    {"fs_buffer_one_short", Stage::kSignedOn,
     [](hvnHandle h) {
         // One byte under 2666 for a type 3 reply.
         return nextWith(h, 3, [](hvnReplyBlock& b, unsigned char*) { b.bufferLen = 2665; });
     },
     9020},
    {"backup_buffer_one_short", Stage::kSignedOn,
     [](hvnHandle h) {
         // One byte under 5442 for a type 1 reply.
         return nextWith(h, 1, [](hvnReplyBlock& b, unsigned char*) { b.bufferLen = 5441; });
     },
     9020},
    {"archive_buffer_one_short", Stage::kSignedOn,
     [](hvnHandle h) {
         // One byte under 5647 for a type 0 reply.
         return nextWith(h, 0, [](hvnReplyBlock& b, unsigned char*) { b.bufferLen = 5646; });
     },
     9020},
    {"fs_reply_version_3", Stage::kSignedOn,
     [](hvnHandle h) {
         return nextWith(h, 3, [](hvnReplyBlock&, unsigned char* buffer) {
             // Claims reply version 3 where a type 3 query needs 4.
             putValue<std::uint16_t>(buffer, 0, 3);
         });
     },
     9019},
    {"backup_reply_version_5", Stage::kSignedOn,
     [](hvnHandle h) {
         return nextWith(h, 1, [](hvnReplyBlock&, unsigned char* buffer) {
             // Claims 5 where a type 1 query needs 6.
             putValue<std::uint16_t>(buffer, 0, 5);
         });
     },
     9019},
    {"archive_reply_version_6", Stage::kSignedOn,
     [](hvnHandle h) {
         return nextWith(h, 0, [](hvnReplyBlock&, unsigned char* buffer) {
             // Claims 6, which is right for type 1 but not for type 0, which needs 5.
             putValue<std::uint16_t>(buffer, 0, 6);
         });
     },
     9019},
    {"fs_reply_in_backup_record", Stage::kSignedOn,
     [](hvnHandle h) {
         return nextWith(h, 1, [](hvnReplyBlock&, unsigned char* buffer) {
             // 4 is the file-space reply version; it is refused in a backup query, so each version
             // is checked against the open query's type.
             putValue<std::uint16_t>(buffer, 0, 4);
         });
     },
     9019},
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// Runs one table row: it resets the simulator, reaches the stage, checks the code, and checks the
// text the code maps to.
TEST_P(Refusal, OwnCodeAndText) {
    const RefusalCase& c = GetParam();
    // A reset before each row means no set-up, handle or open query carries over from an earlier
    // row.
    hvnsim::resetSimulator(hvnsim::demoInventoryText());
    hvnHandle handle = 0;
    if (c.stage != Stage::kFresh) {
        // ASSERT stops the row if the stage cannot be reached, so the call is never judged in the
        // wrong phase.
        ASSERT_EQ(simtest::setUpLibrary(), 0);
    }
    if (c.stage == Stage::kSignedOn) {
        handle = simtest::signOn();
        // Because the simulator was just reset, this first sign-on gets handle 1, which rows such
        // as begin_unknown_handle build on.
        ASSERT_EQ(handle, 1u);
    }
    if (c.stage == Stage::kTornDown) {
        // Tear-down uses flag 1 here; teardown_flag_zero shows that 0 is refused.
        ASSERT_EQ(hvnTearDown(1), 0);
    }
    EXPECT_EQ(c.call(handle), c.rc);
    // The text is fetched for the expected code, not the returned one, so each code in the table
    // must have its own text.
    const std::string text = simtest::codeText(c.rc);
    // rfind with position 0 checks only for a leading "HVNSIM: " prefix.
    EXPECT_EQ(text.rfind("HVNSIM: ", 0), 0u) << text;
    EXPECT_EQ(text.find("return code"), std::string::npos) << text;
}

// ValuesIn makes one test instance per table row, and CaseName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Calls, Refusal, ::testing::ValuesIn(kCases), nimbrel::testing::CaseName());

TEST(RefusalEffects, RefusedSignOnLeavesHandleZero) {
    hvnsim::resetSimulator(hvnsim::demoInventoryText());
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    simtest::SignOn call(u"quillmere", u"admin", u"wrong");
    // Starting from 77 shows that a refused sign-on writes zero into the handle and does not leave
    // it alone.
    hvnHandle handle = 77;
    EXPECT_EQ(hvnInitEx(&handle, &call.record, &call.result), 9009);
    EXPECT_EQ(handle, 0u);
    // A refused sign-on uses up no handle.
    EXPECT_EQ(simtest::signOn(), 1u);
}

// A begin refused for its state selector must leave the session with no query open and still able
// to query.
TEST(RefusalEffects, RefusedQueryOpensNothing) {
    hvnsim::resetSimulator(hvnsim::demoInventoryText());
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    simtest::ObjectQuery query(u"/home");
    query.backup.stateSelector = 1;
    ASSERT_EQ(hvnBeginQuery(h, 1, &query.backup), 9024);
    // 9015 shows that the refused begin opened nothing to end.
    EXPECT_EQ(hvnEndQuery(h), 9015);
    // The same session can still list /home, and gets the two rows the demo inventory holds there.
    EXPECT_EQ(simtest::listBackups(h, u"/home").rows.size(), 2u);
}

TEST(RefusalEffects, FileSpaceOfAnotherNodeIsUnknown) {
    // A small inline inventory with one admin and two nodes, each owning one file space.
    hvnsim::resetSimulator(
        "admin id=a password=p\nnode name=n1\nfilespace name=/mine\n"
        "node name=n2\nfilespace name=/theirs\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn(u"n1", u"a", u"p");
    // Another node's file space gets 9021, the same code as one that does not exist at all.
    EXPECT_EQ(simtest::listBackups(h, u"/theirs").beginRc, 9021);
    EXPECT_EQ(simtest::listBackups(h, u"/mine").beginRc, 0);
}

TEST(RefusalEffects, CallsOfLibraryVersionAndTextWorkInEveryPhase) {
    hvnsim::resetSimulator(hvnsim::demoInventoryText());
    // Phase 0 runs before set-up, phase 1 after it and phase 2 after tear-down; both calls must
    // work in all three.
    for (int phase = 0; phase < 3; ++phase) {
        hvnVersionRecord version{};
        version.stVersion = 2;
        // Version 2 of the record is accepted and reports version 8.
        EXPECT_EQ(hvnGetLibraryVersion(&version), 0);
        EXPECT_EQ(+version.version, 8);
        // The text comes back in every phase, even after tear-down.
        EXPECT_EQ(simtest::codeText(9009),
                  "HVNSIM: sign-on refused: wrong administrator ID or password");
        if (phase == 0) {
            ASSERT_EQ(simtest::setUpLibrary(), 0);
        } else if (phase == 1) {
            ASSERT_EQ(hvnTearDown(1), 0);
        }
    }
}

}  // namespace
