#ifndef VELTROX_UI_G_IDLE_WRAP_H
#define VELTROX_UI_G_IDLE_WRAP_H

/* The idle-call hand-off: a worker runs one function, GTK's or ours, on the
 * GTK thread and blocks until it has run.
 *
 * G_IDLE_WRAP(func) generates, in the source file that uses it:
 *   G_IDLE_WRAP_func(data)             the idle callback: calls func with the
 *                                      record's args converted to its
 *                                      parameter types, ignores its result
 *                                      and returns FALSE (one run);
 *   G_IDLE_WRAP_DESTROY_CB_func(data)  the destroy notification: posts sem;
 *   G_IDLE_WRAP_RUN_func(args...)      the worker's side in one call: packs
 *                                      the arguments and hands them over.
 *
 *     G_IDLE_WRAP(gtk_label_set_text)
 *     ...
 *     G_IDLE_WRAP_RUN_gtk_label_set_text(GTK_LABEL(label), text);
 *
 * func takes at most 8 parameters, each a pointer or an integer of at most
 * pointer size; anything else fails to compile. There is no result channel:
 * a function that must report something writes through a pointer argument.
 * The wrapper takes no lock; the worker must hold none that the GTK thread
 * may wait for (the GDK lock included) while it waits. */

#include <glib.h>
#include <semaphore.h>
#include <stdint.h>

#include <tuple>
#include <type_traits>
#include <utility>

#define G_IDLE_WRAP_ARGS_MAX 8

typedef struct G_IDLE_WRAP_desc {
    void *args[G_IDLE_WRAP_ARGS_MAX]; /* slot i holds parameter i */
    sem_t sem;                        /* posted by the destroy notification */
} G_IDLE_WRAP_t;

/* The worker's steps on a record whose args are filled: initialises sem,
 * queues wrapper at priority 100 with destroy, waits for sem and destroys
 * it. On the GTK thread the wrapper runs at once instead. Returns 0, or a
 * negated errno when the semaphore cannot be made (nothing runs then). */
int ui_g_idle_wrap_run(G_IDLE_WRAP_t *w, GSourceFunc wrapper, GDestroyNotify destroy);

namespace ui_g_idle_wrap_detail {

template <typename T>
constexpr bool fits_slot()
{
    using U = std::remove_cv_t<T>;
    return std::is_pointer<U>::value || std::is_null_pointer<U>::value ||
           ((std::is_integral<U>::value || std::is_enum<U>::value) && sizeof(U) <= sizeof(void *));
}

/* Ints travel sign-extended, pointers (function pointers too) as they are. */
template <typename T>
void *to_slot(T v)
{
    if constexpr (std::is_pointer<T>::value && std::is_function<std::remove_pointer_t<T>>::value)
        return reinterpret_cast<void *>(v);
    else if constexpr (std::is_pointer<T>::value)
        return const_cast<void *>(static_cast<const volatile void *>(v));
    else if constexpr (std::is_null_pointer<T>::value)
        return nullptr;
    else
        return reinterpret_cast<void *>(static_cast<intptr_t>(v));
}

template <typename T>
T from_slot(void *slot)
{
    if constexpr (std::is_pointer<T>::value && std::is_function<std::remove_pointer_t<T>>::value)
        return reinterpret_cast<T>(slot);
    else if constexpr (std::is_pointer<T>::value)
        return static_cast<T>(slot);
    else if constexpr (std::is_null_pointer<T>::value)
        return nullptr;
    else
        return static_cast<T>(reinterpret_cast<intptr_t>(slot));
}

template <typename... P>
constexpr void check_params()
{
    static_assert(sizeof...(P) <= G_IDLE_WRAP_ARGS_MAX,
                  "G_IDLE_WRAP: a wrapped function takes at most 8 parameters");
    static_assert((fits_slot<P>() && ...),
                  "G_IDLE_WRAP: every parameter must be a pointer or an integer of pointer size");
}

template <typename R, typename... P, size_t... I>
void invoke(R (*func)(P...), G_IDLE_WRAP_t *w, std::index_sequence<I...>)
{
    check_params<P...>();
    func(from_slot<std::remove_cv_t<P>>(w->args[I])...);
}

/* Each argument is converted to its parameter's type before it is stored,
 * so a wrong count or type fails to compile at the worker's call. */
template <typename R, typename... P, typename... A>
int run(R (*)(P...), GSourceFunc wrapper, GDestroyNotify destroy, A &&...args)
{
    check_params<P...>();
    static_assert(sizeof...(A) == sizeof...(P),
                  "G_IDLE_WRAP_RUN: the number of arguments does not match the function");
    G_IDLE_WRAP_t w = {};
    void *slots[] = {to_slot<std::remove_cv_t<P>>(std::forward<A>(args))..., nullptr};
    for (size_t i = 0; i < sizeof...(A); i++)
        w.args[i] = slots[i];
    return ui_g_idle_wrap_run(&w, wrapper, destroy);
}

} // namespace ui_g_idle_wrap_detail

template <typename R, typename... P>
void ui_g_idle_wrap_invoke(R (*func)(P...), G_IDLE_WRAP_t *w)
{
    ui_g_idle_wrap_detail::invoke(func, w, std::index_sequence_for<P...>{});
}

#define G_IDLE_WRAP(func)                                                                    \
    [[maybe_unused]] static gboolean G_IDLE_WRAP_##func(gpointer data)                       \
    {                                                                                        \
        ui_g_idle_wrap_invoke(func, static_cast<G_IDLE_WRAP_t *>(data));                    \
        return FALSE;                                                                        \
    }                                                                                        \
    [[maybe_unused]] static void G_IDLE_WRAP_DESTROY_CB_##func(gpointer data)                \
    {                                                                                        \
        sem_post(&static_cast<G_IDLE_WRAP_t *>(data)->sem);                                  \
    }                                                                                        \
    template <typename... A>                                                                 \
    [[maybe_unused]] static int G_IDLE_WRAP_RUN_##func(A &&...args)                          \
    {                                                                                        \
        return ui_g_idle_wrap_detail::run(func, G_IDLE_WRAP_##func,                          \
                                          G_IDLE_WRAP_DESTROY_CB_##func,                     \
                                          std::forward<A>(args)...);                         \
    }

#endif
