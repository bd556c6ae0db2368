-- Drives `scenario-builder lsp` from Neovim's own LSP client, headless, in
-- an Italian session: Neovim started with an Italian locale (LANG), and the
-- configuration of docs/editors.md, which gives the server the language of
-- Neovim's messages (`v:lang`) as the client's `locale`. A diagnostic and a
-- hover must arrive in Italian, and the warning's name stays as it is.
-- Exits 0 when every step holds; prints each step; `cquit` with the reason
-- otherwise.
local exe = assert(os.getenv('SB_EXE'), 'SB_EXE: the program')
local dir = assert(os.getenv('SB_DIR'), 'SB_DIR: the folder of the sources')

local function say(text) io.stdout:write('neovim (it): ' .. text .. '\n') end
local function fail(text)
  io.stderr:write('neovim (it): FAILED: ' .. text .. '\n')
  vim.cmd('cquit 1')
end
local function expect(cond, text) if not cond then fail(text) end end

vim.cmd('edit ' .. dir .. '/T_linea.txt')
local buf = vim.api.nvim_get_current_buf()

-- The configuration of docs/editors.md, for Neovim 0.7.
local sent_locale
local client_id = vim.lsp.start_client({
  name = 'scenario-builder',
  cmd = { exe, 'lsp' },
  root_dir = dir,
  before_init = function(params)
    params.locale = vim.v.lang
    sent_locale = params.locale
  end,
})
expect(client_id ~= nil, 'the server did not start')
vim.lsp.buf_attach_client(buf, client_id)

-- 1. The mistake of line 4, `pendnza`, is underlined, in Italian.
expect(vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20),
  'no diagnostics arrived')
say('locale sent: ' .. tostring(sent_locale))
local d = vim.diagnostic.get(buf)[1]
local code = d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code)
say(string.format('diagnostic at %d:%d code %s: %s', d.lnum + 1, d.col + 1, tostring(code),
  d.message))
expect(d.lnum == 3 and code == 'unknown-keyword', 'not the diagnostic of line 4')
expect(d.message:find('parola chiave sconosciuta `pendnza`', 1, true) == 1,
  'the diagnostic is not in Italian: ' .. d.message)

-- 2. Hover on the position of the other gradient row: the field and what its
-- row became, in Italian.
local hover = vim.lsp.buf_request_sync(buf, 'textDocument/hover', {
  textDocument = { uri = vim.uri_from_bufnr(buf) },
  position = { line = 4, character = 12 },
}, 5000)
local contents = hover and hover[client_id] and hover[client_id].result and
    hover[client_id].result.contents
expect(contents ~= nil, 'no hover')
say('hover: ' .. contents.value:gsub('\n', ' '))
expect(contents.value:find('**posizione (m)**: campo 1 di 2 di `pendenza`', 1, true) == 1,
  'the hover does not name the field in Italian')
local stored = 'memorizzato come 94 nelle celle da 240 a '
expect(contents.value:find(stored, 1, true) ~= nil,
  'the hover does not tell in Italian what the row compiles to')

vim.lsp.stop_client(client_id)
say('every step holds')
vim.cmd('qa!')
