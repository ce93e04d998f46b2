/* hvnapi.h - the C interface of the Halvorn API client library.
 *
 * The program and every build of the library (the closed one at a site, or
 * the stand-in simulated server of this project) meet at this header. It is
 * fixed to the byte for 64-bit Linux: records are byte-packed, pointers are
 * 8 bytes wide, text is zero-terminated 16-bit characters. The offset checks
 * at the end of the file keep the layout from drifting. */
#ifndef HVNAPI_H
#define HVNAPI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
/* In C++ the wide character is char16_t, so u"..." literals can be passed straight in; C gets
   uint16_t of the same size, which the check below holds to 2 bytes. */
typedef char16_t hvnChar;
#else
typedef uint16_t hvnChar;
#endif

typedef uint32_t hvnHandle;

/* Query types for hvnBeginQuery. */
#define HVN_QUERY_ARCHIVE 0
/* The query type that hvnBeginQuery gets decides which reply record hvnGetNextQObj writes: backup
   reply for 1, file space reply for 3, archive reply for 0. */
#define HVN_QUERY_BACKUP 1
#define HVN_QUERY_FILESPACE 3

/* Return codes every caller relies on. */
#define HVN_RC_OK 0
/* Callers of backup and archive queries take either 2 or 121 as a clean end of the loop; any other
   code besides 2200 is a failure. */
#define HVN_RC_FINISHED 2     /* ends an object query like 121 */
#define HVN_RC_NO_MORE 121    /* no more replies */
/* Reply loops keep calling hvnGetNextQObj while it returns this code and read the buffer only
   then; on any other code the buffer holds no new record. */
#define HVN_RC_MORE_DATA 2200 /* a reply lies in the buffer */

/* Capacities, in characters, of the text buffers the library writes. */
#define HVN_RC_TEXT_CHARS 1024

#pragma pack(push, 1)

/* Byte-packed, so unicode follows subLevel at offset 10 with no padding: five 2-byte fields plus 4
   bytes make 14. The caller sets stVersion before the call. */
typedef struct hvnVersionRecord {
    uint16_t stVersion;
    uint16_t version;
    uint16_t release;
    uint16_t level;
    uint16_t subLevel;
    uint32_t unicode;
} hvnVersionRecord;

/* bufferLen is the most the library may write into buffer; a reply loop gives sizeof its reply
   record. Packing puts the pointer at offset 10, not on an 8-byte boundary. */
typedef struct hvnReplyBlock {
    uint16_t stVersion; /* 2 */
    uint32_t bufferLen;
    uint8_t libraryOwn[4];
    void* buffer;
} hvnReplyBlock;

/* Three 1280-character fields take 7680 bytes after the 2-byte stVersion, so argv sits at 7682 and
   text4's 520 bytes end the record at 8210. */
typedef struct hvnSetUpRecord {
    uint16_t stVersion; /* 4 */
    hvnChar text1[1280];
    hvnChar text2[1280];
    hvnChar text3[1280];
    char** argv;
    hvnChar text4[260];
} hvnSetUpRecord;

/* Eight 8-byte pointers follow stVersion, from offset 2 to 74. Callers point unused text fields at
   a one-character empty string rather than leaving them null. */
typedef struct hvnSignOnRecord {
    uint16_t stVersion; /* 4 */
    hvnVersionRecord* appVersion;
    hvnChar* nodeName;
    hvnChar* text18;
    hvnChar* text26;
    hvnChar* adminId;
    hvnChar* adminPassword;
    hvnChar* appName; /* "API Test1" */
    hvnChar* text58;
    hvnChar* text66;
    uint16_t zero74;
    uint32_t one76; /* 1 */
    uint8_t zero80[21];
} hvnSignOnRecord;

typedef struct hvnSignOnResult {
    uint16_t stVersion;
    uint8_t libraryOwn[142];
} hvnSignOnResult;

typedef struct hvnFileSpaceQuery {
    uint16_t stVersion; /* 1 */
    hvnChar* pattern;
} hvnFileSpaceQuery;

/* name is 1025 characters and may come without a terminating zero, so readers bound it by the
   array; type starts at 2 + 2050 = 2052, and a reader compares its first four characters with
   "API:". */
typedef struct hvnFileSpaceReply {
    uint16_t stVersion; /* 4 */
    hvnChar name[1025];
    hvnChar type[303];
    uint32_t unicode;
    uint8_t libraryOwn[4];
} hvnFileSpaceReply;

/* The scan pattern goes in hlName and llName, for example "*" and "\*" for every object of the
   file space; objType 1 and zeros elsewhere. */
typedef struct hvnObjectName {
    hvnChar fsName[1025];
    hvnChar hlName[1025];
    hvnChar llName[257];
    uint8_t objType; /* 1 */
    uint8_t unused[2];
} hvnObjectName;

/* 0xFF in stateSelector is the value the callers pass; the 7 bound bytes bring the record to 26. */
typedef struct hvnBackupQuery {
    uint16_t stVersion; /* 2 */
    hvnObjectName* objName;
    hvnChar* filter;
    uint8_t stateSelector; /* 0xFF */
    uint8_t rangeBound[7];
} hvnBackupQuery;

/* Seven bytes; four of them take 28 bytes from offset 18, which puts the archive query's pattern
   at 46. */
typedef struct hvnRangeBound {
    uint16_t lead;
    uint8_t rest[5];
} hvnRangeBound;

typedef struct hvnArchiveQuery {
    uint16_t stVersion; /* 1 */
    hvnObjectName* objName;
    hvnChar* filter;
    hvnRangeBound range[4]; /* leads 0, 0xFFFF, 0, 0xFFFF */
    hvnChar* pattern;       /* "*" */
} hvnArchiveQuery;

/* Only the named fields are read; libraryOwn bytes stay as the library leaves them. The DES-56
   test is bit 0x04 of encryptionType, the last byte at 5441. */
typedef struct hvnBackupReply {
    uint16_t stVersion; /* 6 */
    uint8_t libraryOwn1[2050];
    hvnChar hlName[1025];
    hvnChar llName[356];
    uint8_t libraryOwn2[1];
    uint32_t objIdHi;
    uint32_t objIdLo;
    uint8_t libraryOwn3[9];
    uint8_t state;
    uint8_t libraryOwn4[291];
    uint32_t sizeEstimateHi;
    uint32_t sizeEstimateLo;
    uint8_t libraryOwn5[289];
    uint8_t compression;
    uint8_t libraryOwn6[19];
    uint8_t encryptionType;
} hvnBackupReply;

/* Matches the backup reply up to objLo at 4819, then differs: no state field, and the size,
   compression and encryption fields sit near the end at 5635 to 5646. */
typedef struct hvnArchiveReply {
    uint16_t stVersion; /* 5 */
    uint8_t libraryOwn1[2050];
    hvnChar hlName[1025];
    hvnChar llName[356];
    uint8_t libraryOwn2[1];
    uint32_t objIdHi;
    uint32_t objIdLo;
    uint8_t libraryOwn3[812];
    uint32_t sizeEstimateHi;
    uint32_t sizeEstimateLo;
    uint8_t compression;
    uint8_t libraryOwn4[2];
    uint8_t encryptionType;
} hvnArchiveReply;

#pragma pack(pop)

int16_t hvnGetLibraryVersion(hvnVersionRecord* version);
int16_t hvnSetUp(int32_t mtFlag, hvnSetUpRecord* setUp);
int16_t hvnInitEx(hvnHandle* handle, hvnSignOnRecord* signOn, hvnSignOnResult* result);
int16_t hvnBeginQuery(hvnHandle handle, int32_t queryType, void* query);
/* Object query callers clear the whole record and set its stVersion before every call, as the
   library's contract asks. */
int16_t hvnGetNextQObj(hvnHandle handle, hvnReplyBlock* reply);
int16_t hvnEndQuery(hvnHandle handle);
int16_t hvnTerminate(hvnHandle handle);
int16_t hvnReturnCodeText(hvnHandle handle, int16_t rc, hvnChar* text);
int16_t hvnTearDown(int32_t mtFlag);

#ifdef __cplusplus
}
/* One macro so the checks below compile as C11 and as C++. */
#define HVN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define HVN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define HVN_CHECK_SIZE(type, size) HVN_STATIC_ASSERT(sizeof(type) == (size), #type " size")
#define HVN_CHECK_AT(type, field, offset) \
    HVN_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " offset")

/* The offsets below assume 8-byte pointers; a 32-bit build stops here instead of misplacing every
   field after a pointer. */
HVN_STATIC_ASSERT(sizeof(void*) == 8, "this layout is for 64-bit pointers");
HVN_STATIC_ASSERT(sizeof(hvnChar) == 2, "wide text is 16-bit");

HVN_CHECK_SIZE(hvnVersionRecord, 14);
HVN_CHECK_AT(hvnVersionRecord, version, 2);
HVN_CHECK_AT(hvnVersionRecord, release, 4);
HVN_CHECK_AT(hvnVersionRecord, level, 6);
HVN_CHECK_AT(hvnVersionRecord, subLevel, 8);
HVN_CHECK_AT(hvnVersionRecord, unicode, 10);

/* 2 + 4 + 4 + 8 = 18, with buffer at 10: a padded layout would fail here. */
HVN_CHECK_SIZE(hvnReplyBlock, 18);
HVN_CHECK_AT(hvnReplyBlock, bufferLen, 2);
HVN_CHECK_AT(hvnReplyBlock, libraryOwn, 6);
HVN_CHECK_AT(hvnReplyBlock, buffer, 10);

HVN_CHECK_SIZE(hvnSetUpRecord, 8210);
HVN_CHECK_AT(hvnSetUpRecord, text1, 2);
HVN_CHECK_AT(hvnSetUpRecord, text2, 2562);
HVN_CHECK_AT(hvnSetUpRecord, text3, 5122);
HVN_CHECK_AT(hvnSetUpRecord, argv, 7682);
HVN_CHECK_AT(hvnSetUpRecord, text4, 7690);

HVN_CHECK_SIZE(hvnSignOnRecord, 101);
HVN_CHECK_AT(hvnSignOnRecord, appVersion, 2);
HVN_CHECK_AT(hvnSignOnRecord, nodeName, 10);
HVN_CHECK_AT(hvnSignOnRecord, text18, 18);
HVN_CHECK_AT(hvnSignOnRecord, text26, 26);
HVN_CHECK_AT(hvnSignOnRecord, adminId, 34);
HVN_CHECK_AT(hvnSignOnRecord, adminPassword, 42);
HVN_CHECK_AT(hvnSignOnRecord, appName, 50);
HVN_CHECK_AT(hvnSignOnRecord, text58, 58);
HVN_CHECK_AT(hvnSignOnRecord, text66, 66);
HVN_CHECK_AT(hvnSignOnRecord, zero74, 74);
HVN_CHECK_AT(hvnSignOnRecord, one76, 76);
HVN_CHECK_AT(hvnSignOnRecord, zero80, 80);

HVN_CHECK_SIZE(hvnSignOnResult, 144);

HVN_CHECK_SIZE(hvnFileSpaceQuery, 10);
HVN_CHECK_AT(hvnFileSpaceQuery, pattern, 2);

HVN_CHECK_SIZE(hvnFileSpaceReply, 2666);
HVN_CHECK_AT(hvnFileSpaceReply, name, 2);
HVN_CHECK_AT(hvnFileSpaceReply, type, 2052);
HVN_CHECK_AT(hvnFileSpaceReply, unicode, 2658);
HVN_CHECK_AT(hvnFileSpaceReply, libraryOwn, 2662);

HVN_CHECK_SIZE(hvnObjectName, 4617);
HVN_CHECK_AT(hvnObjectName, hlName, 2050);
HVN_CHECK_AT(hvnObjectName, llName, 4100);
HVN_CHECK_AT(hvnObjectName, objType, 4614);
HVN_CHECK_AT(hvnObjectName, unused, 4615);

HVN_CHECK_SIZE(hvnBackupQuery, 26);
HVN_CHECK_AT(hvnBackupQuery, objName, 2);
HVN_CHECK_AT(hvnBackupQuery, filter, 10);
HVN_CHECK_AT(hvnBackupQuery, stateSelector, 18);
HVN_CHECK_AT(hvnBackupQuery, rangeBound, 19);

HVN_CHECK_SIZE(hvnRangeBound, 7);
HVN_CHECK_SIZE(hvnArchiveQuery, 54);
HVN_CHECK_AT(hvnArchiveQuery, objName, 2);
HVN_CHECK_AT(hvnArchiveQuery, filter, 10);
HVN_CHECK_AT(hvnArchiveQuery, range, 18);
HVN_CHECK_AT(hvnArchiveQuery, pattern, 46);

HVN_CHECK_SIZE(hvnBackupReply, 5442);
HVN_CHECK_AT(hvnBackupReply, hlName, 2052);
HVN_CHECK_AT(hvnBackupReply, llName, 4102);
HVN_CHECK_AT(hvnBackupReply, objIdHi, 4815);
HVN_CHECK_AT(hvnBackupReply, objIdLo, 4819);
HVN_CHECK_AT(hvnBackupReply, state, 4832);
HVN_CHECK_AT(hvnBackupReply, sizeEstimateHi, 5124);
HVN_CHECK_AT(hvnBackupReply, sizeEstimateLo, 5128);
HVN_CHECK_AT(hvnBackupReply, compression, 5421);
HVN_CHECK_AT(hvnBackupReply, encryptionType, 5441);

HVN_CHECK_SIZE(hvnArchiveReply, 5647);
HVN_CHECK_AT(hvnArchiveReply, hlName, 2052);
HVN_CHECK_AT(hvnArchiveReply, llName, 4102);
HVN_CHECK_AT(hvnArchiveReply, objIdHi, 4815);
HVN_CHECK_AT(hvnArchiveReply, objIdLo, 4819);
HVN_CHECK_AT(hvnArchiveReply, sizeEstimateHi, 5635);
HVN_CHECK_AT(hvnArchiveReply, sizeEstimateLo, 5639);
HVN_CHECK_AT(hvnArchiveReply, compression, 5643);
HVN_CHECK_AT(hvnArchiveReply, encryptionType, 5646);

#endif /* HVNAPI_H */
