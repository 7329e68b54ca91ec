/*
 * Maps an HTTP status to a fixed text: five codes have their own wording, other 3xx, 4xx and 5xx
 * codes share one per hundred, so 502 gives "サーバーエラー".
 */
#include "survey/probe_status.h"

std::string BKProbeStatusText(long status) {
  switch (status) {
    case 400: return "不適切な要求です。";
    case 404: return "要求された URL が見つかりません。";
    case 405: return "サーバーは要求された方式をサポートしていません。";
    case 500: return "原因不明のサーバー エラー。";
    case 503: return "サーバー容量の限界です。";
    default: break;
  }
  if (status >= 300 && status <= 399) return "情報エラー";
  if (status >= 400 && status <= 499) return "要求エラー";
  if (status >= 500 && status <= 599) return "サーバーエラー";
  return "UnKnownError";
}
