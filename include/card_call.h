/* Calling convention and linkage of every function of the citizen-card
 * libraries. Included by cardapp.h and readerdrv.h; not needed on its own. */
#ifndef CARD_CALL_H
#define CARD_CALL_H

/* 32-bit Windows: the callee removes the arguments (__stdcall); the names
 * are exported undecorated, with fixed ordinals. Elsewhere: the platform's
 * default convention. */
#ifndef CARD_CALL
#if defined(_WIN32)
#define CARD_CALL __stdcall
#else
#define CARD_CALL
#endif
#endif

/* The libraries are built with hidden symbols; their entry points are the
 * only visible ones. Harmless for callers. */
#ifndef CARD_PUBLIC
#if !defined(_WIN32) && defined(__GNUC__)
#define CARD_PUBLIC __attribute__((visibility("default")))
#else
#define CARD_PUBLIC
#endif
#endif

#ifdef __cplusplus
#define CARD_BEGIN_DECLS extern "C" {
#define CARD_END_DECLS }
#else
#define CARD_BEGIN_DECLS
#define CARD_END_DECLS
#endif

#endif /* CARD_CALL_H */
