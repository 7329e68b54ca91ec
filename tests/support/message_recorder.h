#pragma once
// BKMessageRecorder: records every message box while it lives, questions
// answered from a queue. Tests include it from here; the class itself still
// sits in app/message.h until every test does, then moves into this header.

#include "app/message.h"
