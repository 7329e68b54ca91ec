/*
 * Puts TLS in front of a plain test HTTP server by decrypting what clients send, passing it to the
 * backend's port and encrypting what comes back. The constructor makes a CA and a server
 * certificate signed by it, saves the CA certificate as a PEM file and starts the accept thread,
 * which starts a relay thread for each client. The byte written to the wake pipe at the end is
 * never read, so the pipe stays readable and stops all these threads.
 */
#include "support/tls_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/c_handle.h"
#include "support/http_server.h"

namespace {

using Key = BKCHandle<EVP_PKEY, EVP_PKEY_free>;
using Cert = BKCHandle<X509, X509_free>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test TLS server: ") + what);
}

// The context carries both certificates because values such as "hash" and "keyid:always" are
// worked out from them. X509_add_ext stores a copy, so the extension is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext && X509_add_ext(cert, ext, -1) == 1, "extension");
  X509_EXTENSION_free(ext);
}

// A certificate for key, valid from an hour ago for a day, signed by
// issuerKey (itself when issuer is null).
Cert MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                long serial, bool ca) {
  Cert cert(X509_new());
  Check(cert != nullptr, "X509_new");
  // The field counts from zero: 2 means X.509 version 3, which extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // A self-signed certificate takes its own subject as issuer, so the subject name has to be set
  // before this.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // Hashes the public key, which must therefore be set already. The CA needs this identifier
  // because "keyid:always" copies it into the certificates it signs.
  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (ca) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // Clients compare the address they connect to with this entry, so it has to match the host in
    // Url().
    AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1");
  }
  // Comes last because the signature covers all the fields set above.
  Check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
  return cert;
}

int Listen(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Check(fd >= 0, "socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still zero here, so the kernel picks a free port and getsockname reports it.
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 16) != 0) {
    close(fd);
    Check(false, "bind");
  }
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Returns -1 on failure and does not throw, because an exception leaving a relay thread would end
// the process.
int ConnectBackend(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Waits until fd has the events or the wake pipe is readable (stop); false on stop.
bool WaitFor(int fd, short events, int wake) {
  pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0) {
  }
  // A stop wins even when fd is ready as well.
  return !(fds[1].revents & POLLIN);
}

}  // namespace

BKTestTlsServer::BKTestTlsServer(const BKTestHttpServer& backend) : m_nBackendPort(backend.Port()) {
  char dir[] = "/tmp/veldrin-tls-XXXXXX";
  Check(mkdtemp(dir) != nullptr, "mkdtemp");
  m_strDir = dir;
  m_strCaFile = m_strDir + "/ca.pem";

  Key caKey(EVP_EC_gen("P-256"));
  Key key(EVP_EC_gen("P-256"));
  Check(caKey && key, "key");
  Cert ca = MakeCert(caKey.get(), "Veldrin test CA", nullptr, nullptr, 1, true);
  Cert cert = MakeCert(key.get(), "127.0.0.1", ca.get(), caKey.get(), 2, false);
  FILE* file = std::fopen(m_strCaFile.c_str(), "w");
  Check(file != nullptr, "CA file");
  PEM_write_X509(file, ca.get());
  std::fclose(file);

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  Check(ctx != nullptr, "SSL_CTX_new");
  m_pContext = ctx;
  // The context takes its own references to the certificate and key, so the local handles may free
  // theirs when the constructor ends.
  Check(
      SSL_CTX_use_certificate(ctx, cert.get()) == 1 && SSL_CTX_use_PrivateKey(ctx, key.get()) == 1,
      "certificate");

  m_fdListen = Listen(m_nPort);
  Check(pipe2(m_fdWake, O_CLOEXEC) == 0, "pipe");
  m_thread = std::thread([this] { Accept(); });
}

BKTestTlsServer::~BKTestTlsServer() {
  const char stop = 1;
  (void)!write(m_fdWake[1], &stop, 1);
  m_thread.join();
  // Only the accept thread adds relays, so after its join the list can be walked without the lock.
  // The context is freed later still, as the relays use it.
  for (std::thread& relay : m_vecRelays) relay.join();
  close(m_fdListen);
  close(m_fdWake[0]);
  close(m_fdWake[1]);
  SSL_CTX_free(static_cast<SSL_CTX*>(m_pContext));
  std::error_code ec;
  std::filesystem::remove_all(m_strDir, ec);
}

std::string BKTestTlsServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(m_nPort) + path;
}

void BKTestTlsServer::Accept() {
  while (WaitFor(m_fdListen, POLLIN, m_fdWake[0])) {
    // A non-blocking client makes the SSL calls return instead of waiting, so all waiting on it
    // happens in poll, where the wake pipe is watched too.
    int client = accept4(m_fdListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) continue;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A finished relay stays in the list until the destructor joins it.
    m_vecRelays.emplace_back([this, client] { Relay(client); });
  }
}

// One connection: the handshake, then bytes both ways until either side closes
// or the server stops. A client that refuses the certificate ends it too.
void BKTestTlsServer::Relay(int client) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_pContext));
  SSL_set_fd(ssl, client);
  const int wake = m_fdWake[0];
  int backend = -1;
  // TLS may have to read in order to write and the other way round, so the wait follows what
  // OpenSSL asks for. False means a stop, a closed connection or an error, and ends the relay.
  auto wait = [&](int rc) {
    switch (SSL_get_error(ssl, rc)) {
      case SSL_ERROR_WANT_READ: return WaitFor(client, POLLIN, wake);
      case SSL_ERROR_WANT_WRITE: return WaitFor(client, POLLOUT, wake);
      default: return false;
    }
  };
  bool open = true;
  for (int rc; open && (rc = SSL_accept(ssl)) != 1;) open = wait(rc);
  // Connecting only after the handshake means that a client which refuses the certificate never
  // shows up as a connection at the backend.
  if (open) backend = ConnectBackend(m_nBackendPort);
  char buffer[16384];
  while (open && backend >= 0) {
    // Bytes the TLS layer holds already are not seen by poll.
    if (SSL_pending(ssl) == 0) {
      pollfd fds[3] = {{client, POLLIN, 0}, {backend, POLLIN, 0}, {wake, POLLIN, 0}};
      if (poll(fds, 3, -1) < 0) continue;
      if (fds[2].revents & POLLIN) break;
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = read(backend, buffer, sizeof buffer);
        if (n <= 0) break;
        for (int rc, done = 0; open && done < n;) {
          // After a wait the call is repeated with the same pointer and length, as OpenSSL
          // requires by default; done moves only on success.
          rc = SSL_write(ssl, buffer + done, static_cast<int>(n - done));
          if (rc > 0) {
            done += rc;
          } else {
            open = wait(rc);
          }
        }
        continue;
      }
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    }
    int rc = SSL_read(ssl, buffer, sizeof buffer);
    if (rc > 0) {
      // The backend socket blocks, so a short count means failure and not a full buffer.
      if (send(backend, buffer, static_cast<size_t>(rc), MSG_NOSIGNAL) != rc) break;
    } else if (SSL_get_error(ssl, rc) != SSL_ERROR_WANT_READ) {
      // SSL_ERROR_WANT_READ only says that a TLS record is still incomplete, and the loop polls
      // again; a close or an error ends up here.
      break;
    }
  }
  if (backend >= 0) close(backend);
  SSL_free(ssl);
  // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it.
  close(client);
}
