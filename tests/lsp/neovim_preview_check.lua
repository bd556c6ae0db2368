-- Drives `scenario-builder lsp --preview` from Neovim's own LSP client,
-- headless, with the configuration of docs/editors.md ("The live preview of
-- the buffers"): the address the server announces is read from the LSP log,
-- as an author reads it with :LspLog; a row of the train source is edited
-- and not saved, and the preview's data (fetched with curl) shows that
-- buffer's error; the edit is undone and the scenario is back; the cursor
-- is put on a `segnale` row and held there (CursorHold asks for the
-- document highlights), and the data marks that row's line and position.
-- Exits 0 when every step holds; `cquit` with the reason otherwise.
local exe = assert(os.getenv('SB_EXE'), 'SB_EXE: the program')
local dir = assert(os.getenv('SB_PREVIEW_DIR'), 'SB_PREVIEW_DIR: the folder of the built-in sources')

local function say(text) io.stdout:write('neovim preview: ' .. text .. '\n') end
local function fail(text)
  io.stderr:write('neovim preview: FAILED: ' .. text .. '\n')
  vim.cmd('cquit 1')
end
local function expect(cond, text) if not cond then fail(text) end end

vim.cmd('edit ' .. dir .. '/BORGOLUCE_5127-.txt')
local buf = vim.api.nvim_get_current_buf()

-- The configuration of docs/editors.md, for Neovim 0.7: the server with the
-- preview, and the highlights asked for where the cursor rests.
local client_id = vim.lsp.start_client({
  name = 'scenario-builder',
  cmd = { exe, 'lsp', '--preview' },
  root_dir = dir,
  on_attach = function(_, bufnr)
    vim.api.nvim_create_autocmd('CursorHold', {
      buffer = bufnr,
      callback = function() vim.lsp.buf.document_highlight() end,
    })
  end,
})
expect(client_id ~= nil, 'the server did not start')
vim.lsp.buf_attach_client(buf, client_id)

-- 1. The address, from the server's standard error in the LSP log.
-- A loaded machine (a CI run building beside it) can take seconds to start
-- the server; the wait is generous, and a failure quotes the log's end.
local address
local log_text = ''
expect(vim.wait(30000, function()
  local log = io.open(vim.lsp.get_log_path(), 'r')
  if not log then return false end
  log_text = log:read('*a')
  log:close()
  address = log_text:match('the preview of the buffers is at (http://127%.0%.0%.1:%d+/)')
  return address ~= nil
end, 50), 'the LSP log names no address of the preview; its end:\n' .. log_text:sub(-1500))
say('the server announced ' .. address)

local function data()
  local out = vim.fn.system({ 'curl', '-sf', address .. 'scenario.json' })
  if vim.v.shell_error ~= 0 then return nil end
  local ok, decoded = pcall(vim.fn.json_decode, out)
  return ok and decoded or nil
end
local last
local function wait_for_data(holds, what)
  local held = vim.wait(15000, function()
    last = data()
    return last ~= nil and holds(last)
  end, 100)
  expect(held, 'the data never showed ' .. what .. '; last: ' .. vim.inspect(last):sub(1, 300))
  return last
end

-- The first `segnale` row and its position.
local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
local row
for i, l in ipairs(lines) do
  if l:match('^segnale%s*,') then
    row = i
    break
  end
end
expect(row ~= nil, 'the train source has no segnale row')
local position = tonumber(lines[row]:match('^segnale%s*,%s*(%d+)'))
wait_for_data(function(d) return d.ok == true end, 'the scenario')

-- 2. The row's last field deleted, not saved: the page shows error 25 there.
local original = lines[row]
vim.api.nvim_buf_set_lines(buf, row - 1, row, false, { (original:gsub(',[^,]*$', '')) })
expect(vim.bo[buf].modified, 'the buffer is not modified')
local d = wait_for_data(function(x)
  if x.ok ~= false then return false end
  for _, g in ipairs(x.diagnostics) do
    if g.code == 25 and g.line == row then return true end
  end
  return false
end, 'the unsaved error at line ' .. row)
say(string.format('the unsaved edit shows: %s:%d error %d', d.diagnostics[1].file, d.diagnostics[1].line,
  d.diagnostics[1].code))

-- 3. Undone: the scenario compiles again.
vim.api.nvim_buf_set_lines(buf, row - 1, row, false, { original })
wait_for_data(function(x) return x.ok == true end, 'the scenario again')
say('the edit undone: the scenario compiles again')

-- 4. The cursor rests on the row: the page marks its line and position.
vim.api.nvim_win_set_cursor(0, { row, 3 })
vim.cmd('doautocmd CursorHold')
d = wait_for_data(function(x)
  return type(x.cursor) == 'table' and x.cursor.line == row and x.cursor.position == position
end, string.format('the cursor at line %d, position %d', row, position))
say(string.format("the cursor's row is marked: line %d, position %d m", d.cursor.line, d.cursor.position))

vim.lsp.stop_client(client_id)
say('every step holds')
vim.cmd('qa!')
