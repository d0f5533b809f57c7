// The part of the Oracle Call Interface the client driver uses, declared from Oracle's public OCI
// documentation: the scalar types, handle and descriptor kinds, attribute and data type codes,
// and the signatures of the entry points, which are resolved at run time from the client library.
// No header of an Oracle client is needed to build Tarnwick.
#pragma once

#include <cstddef>
#include <cstdint>

namespace oci {

using sword = int;
using ub1 = std::uint8_t;
using sb1 = std::int8_t;
using ub2 = std::uint16_t;
using sb2 = std::int16_t;
using ub4 = std::uint32_t;
using sb4 = std::int32_t;
using oraub8 = std::uint64_t;
using OraText = unsigned char;

// Opaque handles and descriptors; the driver only passes their addresses around.
struct OCIEnv;
// The handle a call writes its failure into; the connection keeps two of them, one for ordinary
// calls and one for a break issued from another thread.
struct OCIError;
// Attached to a database by OCIServerAttach, then set on the service context as its server
// attribute.
struct OCIServer;
// Joins a server and a session; commit, rollback, ping, break and the statement calls all take it.
struct OCISvcCtx;
// Carries the user name and password attributes until OCISessionBegin logs on with them.
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
// Descriptors are allocated with OCIDescriptorAlloc and freed with OCIDescriptorFree under a Dtype
// code below: lob locators with DtypeLob, date-times with DtypeTimestamp, row ids with DtypeRowid.
struct OCILobLocator;
struct OCIDateTime;
struct OCIRowid;
struct OCISnapshot;

// Return codes.
constexpr sword Success = 0;
// Check lets this through like Success: the call worked and only left a note in the error handle.
constexpr sword SuccessWithInfo = 1;
// The status of a fetch that found no further rows.
constexpr sword NoData = 100;
// Only this status makes Check read a code and message from the error handle; any other failing
// status is reported by its number alone.
constexpr sword Error = -1;
constexpr sword InvalidHandle = -2;

// Modes.
constexpr ub4 Default = 0;
// Passed to OCIEnvNlsCreate so that the environment's handles may be used from more than one
// thread, as a break from another thread needs.
constexpr ub4 Threaded = 0x1;
// OCISessionBegin's credential kind that logs on with the user name and password set on the
// session handle.
constexpr ub4 CredRdbms = 1;
// SysDba and SysOper are passed as OCISessionBegin's mode; LogonMode picks at most one of them, or
// Default for a normal logon.
constexpr ub4 SysDba = 0x2;
constexpr ub4 SysOper = 0x4;
// The language argument of OCIStmtPrepare2.
constexpr ub4 NativeSyntax = 1;
// The orientation argument of OCIStmtFetch2: the rows after the last ones fetched.
constexpr ub2 FetchNext = 0x2;
// OnePiece and CharsetImplicit fit OCILobRead2's piece and csfrm arguments, both typed ub1.
constexpr ub1 OnePiece = 0;
constexpr ub1 CharsetImplicit = 1;
// Oracle's character set id for AL32UTF8; LogOn passes it as both charset and ncharset, so all
// text the library takes or returns is UTF-8, which is why Check decodes messages with fromUtf8
// and parse offsets count UTF-8 bytes.
constexpr ub2 CharsetAl32Utf8 = 873;

// Handle types.
constexpr ub4 HtypeEnv = 1;
// The same code must go to OCIHandleFree as went to OCIHandleAlloc, and to OCIAttrSet or
// OCIAttrGet as the target's type.
constexpr ub4 HtypeError = 2;
constexpr ub4 HtypeSvcCtx = 3;
constexpr ub4 HtypeStmt = 4;
constexpr ub4 HtypeServer = 8;
constexpr ub4 HtypeSession = 9;

// Descriptor types.
constexpr ub4 DtypeLob = 50;
// A descriptor's kind is named by these codes, not by the Htype codes, both when it is allocated
// and when it is freed.
constexpr ub4 DtypeParam = 53;
constexpr ub4 DtypeRowid = 54;
constexpr ub4 DtypeTimestamp = 68;

// Attributes.
constexpr ub4 AttrDataSize = 1;
// An attribute code means something only together with the handle or descriptor type passed beside
// it, so AttrScale and AttrServer can share 6: the first is read from a column parameter, the
// second is set on a service context.
constexpr ub4 AttrDataType = 2;
constexpr ub4 AttrName = 4;
constexpr ub4 AttrPrecision = 5;
constexpr ub4 AttrScale = 6;
constexpr ub4 AttrServer = 6;
constexpr ub4 AttrSession = 7;
constexpr ub4 AttrRowCount = 9;
constexpr ub4 AttrPrefetchRows = 11;
constexpr ub4 AttrParamCount = 18;
constexpr ub4 AttrRowid = 19;
constexpr ub4 AttrUsername = 22;
constexpr ub4 AttrPassword = 23;
constexpr ub4 AttrStmtType = 24;
// Read as a ub2 from a statement handle after a failed parse or execute: the byte offset into the
// UTF-8 statement text where the error was found.
constexpr ub4 AttrParseErrorOffset = 129;
constexpr ub4 AttrRowsFetched = 197;
constexpr ub4 AttrCharUsed = 285;
constexpr ub4 AttrCharSize = 286;

// Statement types (AttrStmtType).
constexpr ub2 StmtSelect = 1;
constexpr ub2 StmtInsert = 4;

// Data types: the codes a describe reports and the external types of binds and defines.
constexpr ub2 SqltChr = 1;
// SqltNum is the internal NUMBER form a describe reports; SqltVnu is the varying-length number
// with a leading length byte, usable as a bind or define type.
constexpr ub2 SqltNum = 2;
constexpr ub2 SqltInt = 3;
constexpr ub2 SqltFlt = 4;
constexpr ub2 SqltVnu = 6;
constexpr ub2 SqltLng = 8;
constexpr ub2 SqltRid = 11;
constexpr ub2 SqltDat = 12;
constexpr ub2 SqltBfloat = 21;
constexpr ub2 SqltBdouble = 22;
constexpr ub2 SqltBin = 23;
constexpr ub2 SqltLbi = 24;
// The fixed-length, blank-padded CHAR type, as against SqltChr's varying-length characters.
constexpr ub2 SqltAfc = 96;
constexpr ub2 SqltIbfloat = 100;
constexpr ub2 SqltIbdouble = 101;
constexpr ub2 SqltRdd = 104;
// A define of SqltClob or SqltBlob takes the address of a lob locator as its buffer; the content
// itself comes through OCILobGetLength2 and OCILobRead2.
constexpr ub2 SqltClob = 112;
constexpr ub2 SqltBlob = 113;
// A REF CURSOR, whose bind buffer is a statement handle that the PL/SQL call opens.
constexpr ub2 SqltRset = 116;
// The Type codes name the forms a describe reports; the Sqlt codes of the same kinds are the
// external types a bind or define asks for.
constexpr ub2 TypeTimestamp = 180;
constexpr ub2 TypeTimestampTz = 181;
constexpr ub2 SqltTimestamp = 187;
constexpr ub2 SqltTimestampTz = 188;
constexpr ub2 TypeTimestampLtz = 231;
constexpr ub2 SqltTimestampLtz = 232;
constexpr ub2 TypeUrowid = 208;

// The entry points, by the names the client library exports them under.
using OCIEnvNlsCreateFn = sword (*)(OCIEnv** envp, ub4 mode, void* ctxp, void* (*malocfp)(void*, size_t),
                                    void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*),
                                    size_t xtramemSize, void** usrmempp, ub2 charset, ub2 ncharset);
using OCIHandleAllocFn = sword (*)(const void* parenth, void** hndlpp, ub4 type, size_t xtramemSize, void** usrmempp);
using OCIHandleFreeFn = sword (*)(void* hndlp, ub4 type);
using OCIDescriptorAllocFn = sword (*)(const void* parenth, void** descpp, ub4 type, size_t xtramemSize,
                                       void** usrmempp);
using OCIDescriptorFreeFn = sword (*)(void* descp, ub4 type);
using OCIAttrSetFn = sword (*)(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype,
                               OCIError* errhp);
using OCIAttrGetFn = sword (*)(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype,
                               OCIError* errhp);
using OCIErrorGetFn = sword (*)(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp,
                                ub4 bufsiz, ub4 type);
using OCIServerAttachFn = sword (*)(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblinkLen,
                                    ub4 mode);
using OCIServerDetachFn = sword (*)(OCIServer* srvhp, OCIError* errhp, ub4 mode);
using OCISessionBeginFn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode);
using OCISessionEndFn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode);
using OCITransCommitFn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
using OCITransRollbackFn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
using OCIBreakFn = sword (*)(void* hndlp, OCIError* errhp);
using OCIResetFn = sword (*)(void* hndlp, OCIError* errhp);
using OCIPingFn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, ub4 mode);
using OCIStmtPrepare2Fn = sword (*)(OCISvcCtx* svchp, OCIStmt** stmthp, OCIError* errhp, const OraText* stmttext,
                                    ub4 stmtLen, const OraText* key, ub4 keyLen, ub4 language, ub4 mode);
using OCIStmtReleaseFn = sword (*)(OCIStmt* stmthp, OCIError* errhp, const OraText* key, ub4 keyLen, ub4 mode);
using OCIStmtExecuteFn = sword (*)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4 rowoff,
                                   const OCISnapshot* snapIn, OCISnapshot* snapOut, ub4 mode);
using OCIStmtFetch2Fn = sword (*)(OCIStmt* stmthp, OCIError* errhp, ub4 nrows, ub2 orientation, sb4 fetchOffset,
                                  ub4 mode);
using OCIStmtGetBindInfoFn = sword (*)(OCIStmt* stmtp, OCIError* errhp, ub4 size, ub4 startloc, sb4* found,
                                       OraText* bvnp[], ub1 bvnl[], OraText* invp[], ub1 inpl[], ub1 dupl[],
                                       OCIBind** hndl);
using OCIParamGetFn = sword (*)(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos);
using OCIBindByNameFn = sword (*)(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, const OraText* placeholder,
                                  sb4 placehLen, void* valuep, sb4 valueSize, ub2 dty, void* indp, ub2* alenp,
                                  ub2* rcodep, ub4 maxarrLen, ub4* curelep, ub4 mode);
using OCIDefineByPosFn = sword (*)(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp, ub4 position, void* valuep,
                                   sb4 valueSize, ub2 dty, void* indp, ub2* rlenp, ub2* rcodep, ub4 mode);
using OCILobGetLength2Fn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* lenp);
using OCILobRead2Fn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* byteAmtp,
                                oraub8* charAmtp, oraub8 offset, void* bufp, oraub8 bufl, ub1 piece, void* ctxp,
                                void* cbfp, ub2 csid, ub1 csfrm);
using OCIDateTimeGetDateFn = sword (*)(void* hndl, OCIError* err, const OCIDateTime* date, sb2* year, ub1* month,
                                       ub1* day);
using OCIDateTimeGetTimeFn = sword (*)(void* hndl, OCIError* err, OCIDateTime* datetime, ub1* hour, ub1* minute,
                                       ub1* second, ub4* fsec);
using OCIRowidToCharFn = sword (*)(OCIRowid* rowidDesc, OraText* outbfp, ub2* outbflp, OCIError* errhp);

} // namespace oci
