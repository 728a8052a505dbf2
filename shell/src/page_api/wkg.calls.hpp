#pragma once
// The page-API calls backed by GTK and GIO (wkg.*.cpp). Main thread only. This header stays
// free of GTK so the call table can name them.
#include "page_api/calls.hpp"

namespace shell::page_api {

void dialog_open(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);
void dialog_save(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);
void dialog_message(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);
void dialog_ask(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);
void dialog_confirm(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);

void shell_open(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);

// Every `window.*` query, chosen by the command name.
void window_query(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);
void window_set_title(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);

void clipboard_read_text(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);
void clipboard_write_text(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);

}  // namespace shell::page_api
