#pragma once
// A TLS front for a scripted BKTestHttpServer, on 127.0.0.1: every connection
// is decrypted here and passed on to the plain server on a connection of its
// own, so tests script https answers exactly as http ones. Each front makes a
// test CA and a certificate for 127.0.0.1 signed by it when it starts; point
// CURL_CA_BUNDLE at CaFile() to trust it. Stops and removes its files on
// destruction.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BKTestHttpServer;

class BKTestTlsServer {
 public:
  explicit BKTestTlsServer(const BKTestHttpServer& backend);
  ~BKTestTlsServer();
  BKTestTlsServer(const BKTestTlsServer&) = delete;
  BKTestTlsServer& operator=(const BKTestTlsServer&) = delete;

  int Port() const { return m_nPort; }
  // "https://127.0.0.1:PORT" + path
  std::string Url(const std::string& path = "/") const;
  // PEM file of the CA that signed this server's certificate.
  const std::string& CaFile() const { return m_strCaFile; }

 private:
  void Accept();
  void Relay(int client);

  int m_nBackendPort;
  int m_nPort = 0;
  int m_fdListen = -1;
  int m_fdWake[2] = {-1, -1};
  std::string m_strDir;
  std::string m_strCaFile;
  void* m_pContext = nullptr;  // SSL_CTX, kept out of the header
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<std::thread> m_vecRelays;
};
