/* The browser plug-in interface as this plug-in and our host program use it:
   the C types, constants and function tables of the Linux (X11) variant,
   written from the public ABI and pinned to its LP64 layout below.
   Shared by the plug-in (plugin/) and the host (tools/host/). */
#ifndef VKB_PLUGIN_NPAPI_H
#define VKB_PLUGIN_NPAPI_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- versions ---- */
#define NP_VERSION_MAJOR 0
/* Packed the way the tables' version fields hold it, this interface version is (0 << 8) | 16 = 16,
   so versions can be compared as plain numbers. */
#define NP_VERSION_MINOR 16

/* ---- scalar types ---- */
typedef unsigned char NPBool;
typedef int16_t NPError;
/* The same 16-bit type as NPError, so the compiler does not notice when the two are mixed,
   although 1 is NPERR_GENERIC_ERROR in one set and NPRES_NETWORK_ERR in the other. It also lets a
   gate pass an NPReason unconverted to the instance's DestroyStream, whose parameter is an
   NPError. */
typedef int16_t NPReason;
typedef char* NPMIMEType;
typedef char NPUTF8;

/* ---- error codes ---- */
#define NPERR_NO_ERROR 0
#define NPERR_GENERIC_ERROR 1
#define NPERR_INVALID_INSTANCE_ERROR 2
#define NPERR_INVALID_FUNCTABLE_ERROR 3
#define NPERR_MODULE_LOAD_FAILED_ERROR 4
#define NPERR_OUT_OF_MEMORY_ERROR 5
#define NPERR_INVALID_PLUGIN_ERROR 6
#define NPERR_INVALID_PLUGIN_DIR_ERROR 7
#define NPERR_INCOMPATIBLE_VERSION_ERROR 8
#define NPERR_INVALID_PARAM 9
#define NPERR_INVALID_URL 10
#define NPERR_FILE_NOT_FOUND 11
#define NPERR_NO_DATA 12
#define NPERR_STREAM_NOT_SEEKABLE 13

/* ---- stream end reasons ---- */
#define NPRES_DONE 0
/* With any reason other than NPRES_DONE the stream ended early, so the bytes received so far may
   be incomplete. */
#define NPRES_NETWORK_ERR 1
#define NPRES_USER_BREAK 2

/* ---- instance modes and stream types ---- */
#define NP_EMBED 1
#define NP_FULL 2
/* Stream types are a separate set from the modes above and reuse their numbers: 1 is NP_EMBED as a
   mode but NP_NORMAL as the stype answered by NewStream. */
#define NP_NORMAL 1
#define NP_SEEK 2
/* NP_ASFILE delivers the data through Write and then names a local file through StreamAsFile;
   NP_ASFILEONLY skips the Write calls, so code that collects bytes there sees none. */
#define NP_ASFILE 3
#define NP_ASFILEONLY 4

/* ---- callback struct kinds (NPSetWindowCallbackStruct.type) ---- */
#define NP_SETWINDOW 1
#define NP_PRINT 2

/* The browser's record of one embedded element; pdata belongs to the plug-in. */
typedef struct _NPP {
  /* Set by the plug-in while NPP_New runs; later gates find their instance object again through
     it, so it has to stay valid until NPP_Destroy. */
  void* pdata;
  /* The browser's own pointer, to be left untouched by the plug-in. */
  void* ndata;
} NPP_t;
typedef NPP_t* NPP;

/* The browser owns the record and its strings. It ends with the stream's destruction, so text
   needed later, such as url, must be copied. */
typedef struct _NPStream {
  void* pdata;
  void* ndata;
  const char* url;
  /* The expected length in bytes, or 0 when it is not known in advance; 0 therefore does not mean
     an empty stream. */
  uint32_t end;
  uint32_t lastmodified;
  /* The value given to the GetURLNotify or PostURLNotify call that caused this stream, which ties
     a stream to its request; null for streams not asked for that way. */
  void* notifyData;
  const char* headers;
} NPStream;

/* One link of a list that ends with a null next. A negative offset counts back from the end of the
   stream: offset -100 with length 100 asks for the last 100 bytes. */
typedef struct _NPByteRange {
  int32_t offset;
  uint32_t length;
  struct _NPByteRange* next;
} NPByteRange;

/* State handed over by NPP_Destroy and offered to a later NPP_New for the same page. The browser
   takes ownership of buf, so it must come from NPN_MemAlloc. */
typedef struct _NPSavedData {
  int32_t len;
  void* buf;
} NPSavedData;

/* The order is top, left, bottom, right, not x, y, width, height: a 300 by 200 area at x 10, y 20
   is {20, 10, 220, 310}. */
typedef struct _NPRect {
  uint16_t top;
  uint16_t left;
  uint16_t bottom;
  uint16_t right;
} NPRect;

/* NPWindowTypeWindow gives the plug-in an X window of its own; NPWindowTypeDrawable is the
   windowless case, where it draws into the browser's drawable when an event asks for it. */
typedef enum {
  NPWindowTypeWindow = 1,
  NPWindowTypeDrawable = 2
} NPWindowType;

/* window is the X window id (as a pointer-sized value); ws_info points at an
   NPSetWindowCallbackStruct. */
typedef struct _NPWindow {
  void* window;
  int32_t x;
  int32_t y;
  uint32_t width;
  uint32_t height;
  NPRect clipRect;
  void* ws_info;
  NPWindowType type;
} NPWindow;

/* X11 specifics; display is a Display*, visual a Visual*, colormap an XID. */
typedef struct {
  int32_t type;
  void* display;
  void* visual;
  unsigned long colormap;
  unsigned int depth;
} NPSetWindowCallbackStruct;

typedef struct _NPFullPrint {
  /* Written by the plug-in: true tells the browser that the plug-in did the full-page printing
     itself. */
  NPBool pluginPrinted;
  NPBool printOne;
  void* platformPrint;
} NPFullPrint;

typedef struct _NPEmbedPrint {
  NPWindow window;
  void* platformPrint;
} NPEmbedPrint;

typedef struct _NPPrint {
  /* Selects the union member: NP_FULL means fullPrint is valid, NP_EMBED means embedPrint. Reading
     the other one misinterprets the bytes. */
  uint16_t mode;
  union {
    NPFullPrint fullPrint;
    NPEmbedPrint embedPrint;
  } print;
} NPPrint;

/* On X11 an event is an XEvent; it stays incomplete here. */
typedef union _XEvent NPEvent;

/* Values the browser asks of the plug-in. */
typedef enum {
  /* The numbers are part of the ABI, hence the explicit values and the gap after 7. The variable
     also fixes what the untyped value pointer refers to: the two string queries store a const
     char*, the scriptable object query an NPObject*. */
  NPPVpluginNameString = 1,
  NPPVpluginDescriptionString = 2,
  NPPVpluginWindowBool = 3,
  NPPVpluginTransparentBool = 4,
  NPPVjavaClass = 5,
  NPPVpluginWindowSize = 6,
  NPPVpluginTimerInterval = 7,
  NPPVpluginScriptableInstance = 10,
  NPPVpluginScriptableIID = 11,
  NPPVjavascriptPushCallerBool = 12,
  NPPVpluginKeepLibraryInMemory = 13,
  NPPVpluginNeedsXEmbed = 14,
  /* The browser receives a reference of its own and releases it later, so the object must be
     retained before it is returned; otherwise the plug-in's reference is the one used up. */
  NPPVpluginScriptableNPObject = 15
} NPPVariable;

/* Values the plug-in asks of the browser. */
typedef enum {
  NPNVxDisplay = 1,
  NPNVxtAppContext = 2,
  NPNVnetscapeWindow = 3,
  NPNVjavascriptEnabledBool = 4,
  NPNVasdEnabledBool = 5,
  NPNVisOfflineBool = 6,
  NPNVserviceManager = 10,
  NPNVDOMElement = 11,
  NPNVDOMWindow = 12,
  NPNVToolkit = 13,
  NPNVSupportsXEmbedBool = 14,
  /* An NPObject* fetched through one of the two object queries below arrives already retained, and
     the caller has to release it. */
  NPNVWindowNPObject = 15,
  NPNVPluginElementNPObject = 16,
  NPNVSupportsWindowless = 17
} NPNVariable;

/* ---- scripting ---- */
typedef void* NPIdentifier;

/* The characters need not end in a zero byte. Use UTF8Length, which counts bytes rather than
   characters, and never strlen. */
typedef struct _NPString {
  const NPUTF8* UTF8Characters;
  uint32_t UTF8Length;
} NPString;

typedef struct NPObject NPObject;
typedef struct NPClass NPClass;

/* Void is JavaScript's undefined and Null its null; neither has a member in the value union. */
typedef enum {
  NPVariantType_Void = 0,
  NPVariantType_Null = 1,
  NPVariantType_Bool = 2,
  NPVariantType_Int32 = 3,
  NPVariantType_Double = 4,
  NPVariantType_String = 5,
  NPVariantType_Object = 6
} NPVariantType;

typedef struct _NPVariant {
  /* Must be set together with the matching union member, since readers and the release function go
     by it alone. */
  NPVariantType type;
  union {
    bool boolValue;
    int32_t intValue;
    double doubleValue;
    /* In a result handed to the browser the characters must be allocated with NPN_MemAlloc,
       because the browser frees them when it releases the variant. */
    NPString stringValue;
    NPObject* objectValue;
  } value;
} NPVariant;

typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, NPClass* aClass);
typedef void (*NPDeallocateFunctionPtr)(NPObject* npobj);
/* Called when the instance goes away while references to the object may remain. The object must
   stop using its instance from then on, but its memory stays until deallocate. */
typedef void (*NPInvalidateFunctionPtr)(NPObject* npobj);
typedef bool (*NPHasMethodFunctionPtr)(NPObject* npobj, NPIdentifier name);
/* The arguments belong to the caller and last only for the call; an object kept from them has to
   be retained. Returning false reports failure. */
typedef bool (*NPInvokeFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* args,
                                    uint32_t argCount, NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(NPObject* npobj, const NPVariant* args,
                                           uint32_t argCount, NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPGetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name,
                                         const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);

#define NP_CLASS_STRUCT_VERSION 1

/* The class record of structure version 1 (eleven entries). */
struct NPClass {
  /* Must be NP_CLASS_STRUCT_VERSION. A higher number would let the browser read function pointers
     beyond the end of this record. */
  uint32_t structVersion;
  NPAllocateFunctionPtr allocate;
  NPDeallocateFunctionPtr deallocate;
  NPInvalidateFunctionPtr invalidate;
  NPHasMethodFunctionPtr hasMethod;
  NPInvokeFunctionPtr invoke;
  NPInvokeDefaultFunctionPtr invokeDefault;
  NPHasPropertyFunctionPtr hasProperty;
  NPGetPropertyFunctionPtr getProperty;
  NPSetPropertyFunctionPtr setProperty;
  NPRemovePropertyFunctionPtr removeProperty;
};

/* The common head of every scriptable object. A plug-in's own object type places it first, so that
   a pointer to one can be cast to the other; allocate makes the larger block. */
struct NPObject {
  NPClass* _class;
  /* Changed through the browser's retainobject and releaseobject; when it reaches 0 the class's
     deallocate runs. */
  uint32_t referenceCount;
};

/* ---- the browser's function table ---- */
typedef NPError (*NPN_GetURLProcPtr)(NPP instance, const char* url, const char* window);
/* When file is true, buf holds the name of a file to send instead of the data itself. */
typedef NPError (*NPN_PostURLProcPtr)(NPP instance, const char* url, const char* window,
                                      uint32_t len, const char* buf, NPBool file);
typedef NPError (*NPN_RequestReadProcPtr)(NPStream* stream, NPByteRange* rangeList);
typedef NPError (*NPN_NewStreamProcPtr)(NPP instance, NPMIMEType type, const char* window,
                                        NPStream** stream);
typedef int32_t (*NPN_WriteProcPtr)(NPP instance, NPStream* stream, int32_t len, void* buffer);
typedef NPError (*NPN_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPN_StatusProcPtr)(NPP instance, const char* message);
typedef const char* (*NPN_UserAgentProcPtr)(NPP instance);
typedef void* (*NPN_MemAllocProcPtr)(uint32_t size);
typedef void (*NPN_MemFreeProcPtr)(void* ptr);
typedef uint32_t (*NPN_MemFlushProcPtr)(uint32_t size);
typedef void (*NPN_ReloadPluginsProcPtr)(NPBool reloadPages);
typedef void* (*NPN_GetJavaEnvProcPtr)(void);
typedef void* (*NPN_GetJavaPeerProcPtr)(NPP instance);
/* A null window directs the answer back to the plug-in as a new stream, while a name loads it into
   that frame. The end of the request is reported through urlnotify with the same notifyData. */
typedef NPError (*NPN_GetURLNotifyProcPtr)(NPP instance, const char* url, const char* window,
                                           void* notifyData);
typedef NPError (*NPN_PostURLNotifyProcPtr)(NPP instance, const char* url, const char* window,
                                            uint32_t len, const char* buf, NPBool file,
                                            void* notifyData);
typedef NPError (*NPN_GetValueProcPtr)(NPP instance, NPNVariable variable, void* value);
typedef NPError (*NPN_SetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
typedef void (*NPN_InvalidateRectProcPtr)(NPP instance, NPRect* rect);
typedef void (*NPN_InvalidateRegionProcPtr)(NPP instance, void* region);
typedef void (*NPN_ForceRedrawProcPtr)(NPP instance);
/* Equal names yield the same identifier, so identifiers can be compared as pointers without
   fetching their text. */
typedef NPIdentifier (*NPN_GetStringIdentifierProcPtr)(const NPUTF8* name);
typedef void (*NPN_GetStringIdentifiersProcPtr)(const NPUTF8** names, int32_t nameCount,
                                                NPIdentifier* identifiers);
typedef NPIdentifier (*NPN_GetIntIdentifierProcPtr)(int32_t intid);
typedef bool (*NPN_IdentifierIsStringProcPtr)(NPIdentifier identifier);
/* The returned copy is the caller's and must be freed with NPN_MemFree. Check identifierisstring
   first, since an identifier can also stand for an integer. */
typedef NPUTF8* (*NPN_UTF8FromIdentifierProcPtr)(NPIdentifier identifier);
typedef int32_t (*NPN_IntFromIdentifierProcPtr)(NPIdentifier identifier);
typedef NPObject* (*NPN_CreateObjectProcPtr)(NPP npp, NPClass* aClass);
typedef NPObject* (*NPN_RetainObjectProcPtr)(NPObject* obj);
typedef void (*NPN_ReleaseObjectProcPtr)(NPObject* obj);
typedef bool (*NPN_InvokeProcPtr)(NPP npp, NPObject* obj, NPIdentifier methodName,
                                  const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPN_InvokeDefaultProcPtr)(NPP npp, NPObject* obj, const NPVariant* args,
                                         uint32_t argCount, NPVariant* result);
typedef bool (*NPN_EvaluateProcPtr)(NPP npp, NPObject* obj, NPString* script,
                                    NPVariant* result);
typedef bool (*NPN_GetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                       NPVariant* result);
typedef bool (*NPN_SetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                       const NPVariant* value);
typedef bool (*NPN_RemovePropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasMethodProcPtr)(NPP npp, NPObject* obj, NPIdentifier methodName);
/* Frees a string or drops the object reference held in the variant; needed for each result the
   browser filled in. */
typedef void (*NPN_ReleaseVariantValueProcPtr)(NPVariant* variant);
typedef void (*NPN_SetExceptionProcPtr)(NPObject* obj, const NPUTF8* message);
/* Every push needs its matching pop, because the states form a stack. */
typedef void (*NPN_PushPopupsEnabledStateProcPtr)(NPP npp, NPBool enabled);
typedef void (*NPN_PopPopupsEnabledStateProcPtr)(NPP npp);

/* version: major in the high byte, minor in the low byte. */
typedef struct _NPNetscapeFuncs {
  /* The bytes the browser really supplies, which may differ from sizeof here. An entry exists only
     if it lies within them: with 8 bytes before the first pointer, the 42nd entry needs a size of
     at least 344. */
  uint16_t size;
  uint16_t version;
  NPN_GetURLProcPtr geturl;
  NPN_PostURLProcPtr posturl;
  NPN_RequestReadProcPtr requestread;
  NPN_NewStreamProcPtr newstream;
  NPN_WriteProcPtr write;
  NPN_DestroyStreamProcPtr destroystream;
  NPN_StatusProcPtr status;
  NPN_UserAgentProcPtr uagent;
  NPN_MemAllocProcPtr memalloc;
  NPN_MemFreeProcPtr memfree;
  NPN_MemFlushProcPtr memflush;
  NPN_ReloadPluginsProcPtr reloadplugins;
  /* Entries are found by position, so the two Java slots must stay even where nobody calls them;
     removing them would shift geturlnotify and everything after it. */
  NPN_GetJavaEnvProcPtr getJavaEnv;
  NPN_GetJavaPeerProcPtr getJavaPeer;
  NPN_GetURLNotifyProcPtr geturlnotify;
  NPN_PostURLNotifyProcPtr posturlnotify;
  NPN_GetValueProcPtr getvalue;
  NPN_SetValueProcPtr setvalue;
  NPN_InvalidateRectProcPtr invalidaterect;
  NPN_InvalidateRegionProcPtr invalidateregion;
  NPN_ForceRedrawProcPtr forceredraw;
  NPN_GetStringIdentifierProcPtr getstringidentifier;
  NPN_GetStringIdentifiersProcPtr getstringidentifiers;
  NPN_GetIntIdentifierProcPtr getintidentifier;
  NPN_IdentifierIsStringProcPtr identifierisstring;
  NPN_UTF8FromIdentifierProcPtr utf8fromidentifier;
  NPN_IntFromIdentifierProcPtr intfromidentifier;
  NPN_CreateObjectProcPtr createobject;
  NPN_RetainObjectProcPtr retainobject;
  NPN_ReleaseObjectProcPtr releaseobject;
  NPN_InvokeProcPtr invoke;
  NPN_InvokeDefaultProcPtr invokeDefault;
  NPN_EvaluateProcPtr evaluate;
  NPN_GetPropertyProcPtr getproperty;
  NPN_SetPropertyProcPtr setproperty;
  NPN_RemovePropertyProcPtr removeproperty;
  NPN_HasPropertyProcPtr hasproperty;
  NPN_HasMethodProcPtr hasmethod;
  NPN_ReleaseVariantValueProcPtr releasevariantvalue;
  NPN_SetExceptionProcPtr setexception;
  NPN_PushPopupsEnabledStateProcPtr pushpopupsenabledstate;
  NPN_PopPopupsEnabledStateProcPtr poppopupsenabledstate;
} NPNetscapeFuncs;

/* ---- the plug-in's function table ---- */
typedef NPError (*NPP_NewProcPtr)(NPMIMEType pluginType, NPP instance, uint16_t mode,
                                  int16_t argc, char* argn[], char* argv[], NPSavedData* saved);
typedef NPError (*NPP_DestroyProcPtr)(NPP instance, NPSavedData** save);
typedef NPError (*NPP_SetWindowProcPtr)(NPP instance, NPWindow* window);
typedef NPError (*NPP_NewStreamProcPtr)(NPP instance, NPMIMEType type, NPStream* stream,
                                        NPBool seekable, uint16_t* stype);
typedef NPError (*NPP_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPP_StreamAsFileProcPtr)(NPP instance, NPStream* stream, const char* fname);
/* Answers how many bytes the next Write may take; 0 makes the browser hold the data and ask again
   later. */
typedef int32_t (*NPP_WriteReadyProcPtr)(NPP instance, NPStream* stream);
/* Returns the number of bytes consumed; a negative value makes the browser abort the stream.
   offset is the position of buffer within the whole stream. */
typedef int32_t (*NPP_WriteProcPtr)(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                                    void* buffer);
typedef void (*NPP_PrintProcPtr)(NPP instance, NPPrint* platformPrint);
typedef int16_t (*NPP_HandleEventProcPtr)(NPP instance, void* event);
typedef void (*NPP_URLNotifyProcPtr)(NPP instance, const char* url, NPReason reason,
                                     void* notifyData);
typedef NPError (*NPP_GetValueProcPtr)(NPP instance, NPPVariable variable, void* ret_value);
typedef NPError (*NPP_SetValueProcPtr)(NPP instance, NPNVariable variable, void* value);

typedef struct _NPPluginFuncs {
  /* Unlike the browser's table, this one is filled by the plug-in, in NP_Initialize, and the
     browser then calls through it. */
  uint16_t size;
  uint16_t version;
  NPP_NewProcPtr newp;
  NPP_DestroyProcPtr destroy;
  NPP_SetWindowProcPtr setwindow;
  NPP_NewStreamProcPtr newstream;
  NPP_DestroyStreamProcPtr destroystream;
  NPP_StreamAsFileProcPtr asfile;
  NPP_WriteReadyProcPtr writeready;
  NPP_WriteProcPtr write;
  NPP_PrintProcPtr print;
  NPP_HandleEventProcPtr event;
  NPP_URLNotifyProcPtr urlnotify;
  /* A data pointer among the functions; its slot keeps getvalue and setvalue at their positions. */
  void* javaClass;
  NPP_GetValueProcPtr getvalue;
  NPP_SetValueProcPtr setvalue;
} NPPluginFuncs;

/* ---- the exported entry points of a plug-in ---- */
typedef NPError (*NP_InitializeFunc)(NPNetscapeFuncs* bFuncs, NPPluginFuncs* pFuncs);
typedef NPError (*NP_ShutdownFunc)(void);
typedef NPError (*NP_GetValueFunc)(void* future, NPPVariable variable, void* value);
typedef const char* (*NP_GetMIMEDescriptionFunc)(void);

/* Exported with C linkage, so the unmangled name can be looked up in the loaded library; the
   NP_InitializeFunc type above is for a pointer obtained that way. It must succeed before any
   instance is made. */
NPError NP_Initialize(NPNetscapeFuncs* bFuncs, NPPluginFuncs* pFuncs);
NPError NP_Shutdown(void);
/* The browser may ask for the name and description before NP_Initialize, so those answers cannot
   depend on its function table. */
NPError NP_GetValue(void* future, NPPVariable variable, void* value);
const char* NP_GetMIMEDescription(void);

#ifdef __cplusplus
}
#endif

/* The LP64 layout the browsers and our host agree on. */
#if defined(__LP64__)
#ifdef __cplusplus
#define VKB_NP_ASSERT(cond, msg) static_assert(cond, msg)
#else
/* C and C++ spell the compile-time check differently, and this header is compiled as both. */
#define VKB_NP_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
/* Two 16-bit fields and 4 bytes of padding, then 42 pointers: 8 + 42 * 8 = 344. The total stays
   the same when two entries trade places, so their order has to be checked by eye. */
VKB_NP_ASSERT(sizeof(NPNetscapeFuncs) == 344, "browser table: 42 entries");
/* 8 bytes of head and padding plus 14 pointers, javaClass included: 8 + 14 * 8 = 120. */
VKB_NP_ASSERT(sizeof(NPPluginFuncs) == 120, "plug-in table");
VKB_NP_ASSERT(sizeof(NPWindow) == 48, "NPWindow");
VKB_NP_ASSERT(sizeof(NPStream) == 48, "NPStream");
/* The 4-byte type is padded to 8, and the union is as large as its biggest member, NPString with
   16 bytes. */
VKB_NP_ASSERT(sizeof(NPVariant) == 24, "NPVariant");
VKB_NP_ASSERT(sizeof(NPObject) == 16, "NPObject");
/* structVersion padded to 8 bytes plus ten function pointers: 8 + 10 * 8 = 88. */
VKB_NP_ASSERT(sizeof(NPClass) == 88, "NPClass version 1");
VKB_NP_ASSERT(sizeof(NPSetWindowCallbackStruct) == 40, "NPSetWindowCallbackStruct");
VKB_NP_ASSERT(sizeof(NPString) == 16, "NPString");
VKB_NP_ASSERT(sizeof(NPSavedData) == 16, "NPSavedData");
#undef VKB_NP_ASSERT
#endif

#endif /* VKB_PLUGIN_NPAPI_H */
