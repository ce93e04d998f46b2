/* A C caller of libhvnapi.so.1: walks the built-in demo server through the
 * nine calls as the administrator's program does and checks what it counts.
 * Exits 0 when everything matches, 1 with a message on stdout otherwise. */
#include <stdio.h>
#include <string.h>

#include "hvnapi.h"

/* Count of failed expectations; main's exit status is 0 only while this stays 0. */
static int failures = 0;

static void expect(int ok, const char* what) {
    if (!ok) {
        printf("c_walk: %s\n", what);
        ++failures;
    }
}

/* Widens each byte to one unit and adds the terminator, so the field needs strlen(ascii) + 1
   units; bytes are not decoded, which suits ASCII text. */
static void put_text(hvnChar* field, const char* ascii) {
    size_t i = 0;
    for (; ascii[i] != '\0'; ++i) {
        field[i] = (hvnChar)(unsigned char)ascii[i];
    }
    field[i] = 0;
}

/* Terminated wide strings built unit by unit; being static, the pointers stored in the records
   stay valid for every later call. */
static hvnChar node_name[] = {'q', 'u', 'i', 'l', 'l', 'm', 'e', 'r', 'e', 0};
static hvnChar admin_id[] = {'a', 'd', 'm', 'i', 'n', 0};
static hvnChar admin_password[] = {'x', 'x', 'x', 'x', 'x', 'x', 0};
static hvnChar app_name[] = {'A', 'P', 'I', ' ', 'T', 'e', 's', 't', '1', 0};
static hvnChar star[] = {'*', 0};
static hvnChar empty[] = {0};

/* Opens a backup or archive query on one file space with hl "*" and ll "\*", counts the replies
   answered HVN_RC_MORE_DATA, and closes the query; it returns the count even when a check failed. */
static int count_objects(hvnHandle handle, const hvnChar* fs_name, int backup) {
    static hvnObjectName name;
    static hvnBackupReply backup_reply;
    static hvnArchiveReply archive_reply;
    hvnBackupQuery bq;
    hvnArchiveQuery aq;
    hvnReplyBlock block;
    size_t length = 0;
    int count = 0;
    int16_t rc;
    memset(&name, 0, sizeof name);
    while (fs_name[length] != 0) {
        ++length;
    }
    /* The copy takes the terminator too, length + 1 units. */
    memcpy(name.fsName, fs_name, (length + 1) * sizeof(hvnChar));
    put_text(name.hlName, "*");
    put_text(name.llName, "\\*");
    name.objType = 1;
    memset(&bq, 0, sizeof bq);
    memset(&aq, 0, sizeof aq);
    if (backup) {
        bq.stVersion = 2;
        bq.objName = &name;
        bq.filter = empty;
        bq.stateSelector = 0xFF;
        rc = hvnBeginQuery(handle, HVN_QUERY_BACKUP, &bq);
    } else {
        aq.stVersion = 1;
        aq.objName = &name;
        aq.filter = empty;
        aq.range[1].lead = 0xFFFF;
        aq.range[3].lead = 0xFFFF;
        aq.pattern = star;
        rc = hvnBeginQuery(handle, HVN_QUERY_ARCHIVE, &aq);
    }
    expect(rc == 0, "object query refused");
    memset(&block, 0, sizeof block);
    block.stVersion = 2;
    /* The block points at the reply that matches the query kind; the other reply is still cleared
       each round. */
    block.bufferLen = backup ? sizeof backup_reply : sizeof archive_reply;
    block.buffer = backup ? (void*)&backup_reply : (void*)&archive_reply;
    for (;;) {
        /* Both replies are zeroed and given their version again before each call, since the same
           buffer is read for every row. */
        memset(&backup_reply, 0, sizeof backup_reply);
        memset(&archive_reply, 0, sizeof archive_reply);
        backup_reply.stVersion = 6;
        archive_reply.stVersion = 5;
        rc = hvnGetNextQObj(handle, &block);
        /* Any other code ends the loop, errors included; the check below tells the normal end,
           121, from the rest. */
        if (rc != HVN_RC_MORE_DATA) {
            break;
        }
        ++count;
    }
    expect(rc == HVN_RC_NO_MORE, "object loop did not end with 121");
    expect(hvnEndQuery(handle) == 0, "end of object query refused");
    return count;
}

int main(void) {
    static hvnSetUpRecord set_up;
    static hvnFileSpaceReply fs_reply;
    /* Room for eight names of 1025 units each; the loop below stops at eight, so a ninth file
       space is never copied. */
    static hvnChar names[8][1025];
    static hvnChar text[HVN_RC_TEXT_CHARS];
    hvnVersionRecord version;
    hvnVersionRecord app;
    hvnSignOnRecord sign_on;
    hvnSignOnResult result;
    hvnFileSpaceQuery fs_query;
    hvnReplyBlock block;
    hvnHandle handle = 0;
    /* A null-terminated argument vector, in the form a C main receives. */
    char* argv[] = {"c_walk", NULL};
    int spaces = 0;
    int backups = 0;
    int archives = 0;
    int i;

    memset(&version, 0, sizeof version);
    version.stVersion = 2;
    expect(hvnGetLibraryVersion(&version) == 0, "library version refused");
    expect(version.version == 8 && version.release == 1 && version.level == 11,
           "library version is not 8.1.11");

    set_up.stVersion = 4;
    set_up.argv = argv;
    expect(hvnSetUp(1, &set_up) == 0, "set-up refused");

    memset(&app, 0, sizeof app);
    app.stVersion = 4;
    app.version = 5;
    app.release = 3;
    app.unicode = 1;
    memset(&sign_on, 0, sizeof sign_on);
    sign_on.stVersion = 4;
    sign_on.appVersion = &app;
    sign_on.nodeName = node_name;
    sign_on.text18 = empty;
    sign_on.text26 = empty;
    sign_on.adminId = admin_id;
    sign_on.adminPassword = admin_password;
    sign_on.appName = app_name;
    sign_on.text58 = empty;
    sign_on.text66 = empty;
    sign_on.one76 = 1;
    memset(&result, 0, sizeof result);
    /* The first sign-on in the process is expected to get handle 1. */
    expect(hvnInitEx(&handle, &sign_on, &result) == 0 && handle == 1, "sign-on refused");

    fs_query.stVersion = 1;
    fs_query.pattern = star;
    expect(hvnBeginQuery(handle, HVN_QUERY_FILESPACE, &fs_query) == 0, "file space query refused");
    memset(&block, 0, sizeof block);
    block.stVersion = 2;
    block.bufferLen = sizeof fs_reply;
    block.buffer = &fs_reply;
    /* Unlike in count_objects, this reply is set once and not cleared between rows. */
    fs_reply.stVersion = 4;
    while (spaces < 8 && hvnGetNextQObj(handle, &block) == HVN_RC_MORE_DATA) {
        memcpy(names[spaces], fs_reply.name, sizeof names[spaces]);
        ++spaces;
    }
    expect(hvnEndQuery(handle) == 0, "end of file space query refused");
    expect(spaces == 4, "demo server does not have four file spaces");

    /* The per-space counts the demo walk test expects, 3+2+2+1 backups and 2+1+0+1 archives, add
       up to the 8 and 4 checked below. */
    for (i = 0; i < spaces; ++i) {
        backups += count_objects(handle, names[i], 1);
        archives += count_objects(handle, names[i], 0);
    }
    expect(backups == 8, "demo server does not have eight backup objects");
    expect(archives == 4, "demo server does not have four archive objects");

    expect(hvnReturnCodeText(handle, 9009, text) == 0 && text[0] == 'H', "no text for code 9009");
    expect(hvnTerminate(handle) == 0, "terminate refused");
    expect(hvnTearDown(1) == 0, "tear-down refused");
    return failures == 0 ? 0 : 1;
}
